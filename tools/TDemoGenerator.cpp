/*
 * Fills a new, empty Firebird database with demo data for a sports club: rooms, services and
 * packets first, then any number of clients with their payments, purchases and visits.
 * FillDemoDatabase checks the file and the client count, turns forced writes off for the load and
 * back on at the end, and writes the catalogue with bound inserts, keeping the new IDs in a
 * TCatalogue. It then switches the visit triggers and secondary indices off through TBulkLoadMode
 * and runs one generated EXECUTE BLOCK per chunk of clients, all in one transaction. Afterwards it
 * switches them back on, rebuilds the rows the triggers would have kept and refreshes every
 * index's statistics.
 */
#include "TDemoGenerator.h"

#include "TDModule.h"
#include "TDbError.h"
#include "TFirebirdClient.h"
#include "TRecords.h"
#include "TSqlRunner.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

// The catalogue is written through the statement runner with bound values. The clients, their
// money and their visits are made inside the database by EXECUTE BLOCK loops: millions of rows
// sent one by one through the driver would take many minutes. Those blocks hold only numbers,
// dates and the fixed word lists below, never text from outside the program.
namespace {

// One room of the catalogue; its Volume is also copied into every service that uses the room.
struct TRoomSeed
{
    const char *Name;
    int Volume;
    const char *Comments;
};

const TRoomSeed Rooms[] = {
    {"Тренажёрный зал", 40, "Второй этаж, кардио- и силовая зона"},
    {"Зал групповых программ", 25, "Йога, пилатес, аэробика"},
    {"Бассейн", 20, "25 м, 4 дорожки"},
    {"Зал единоборств", 15, "Татами, ринг, груши"},
    {"Сауна", 8, "Финская сауна и хамам"},
};

// One service; Room counts from 1 so that 0 can mean no room, and PriceKopecks becomes a TMoney
// before it is written.
struct TServiceSeed
{
    const char *Name;
    int Room; // index in Rooms plus one; 0 when no room
    qint64 PriceKopecks;
    int Period;
    int PeriodType;
    int CountInit;
    bool InPacketOnly;
    bool IsActive;
};

// Every period type 0..6, with and without a use limit.
const TServiceSeed Services[] = {
    {"Разовое посещение тренажёрного зала", 1, 50000, 1, TPeriodType::Once, 1, false, true},
    {"Разовое посещение бассейна", 3, 60000, 1, TPeriodType::Once, 1, false, true},
    {"Солярий, 10 минут", 0, 15000, 10, TPeriodType::Minutes, 1, false, true},
    {"Сауна, 60 минут", 5, 80000, 60, TPeriodType::Minutes, 1, false, true},
    {"Персональная тренировка, 1 час", 1, 150000, 1, TPeriodType::Hours, 1, false, true},
    {"Аренда зала единоборств, 2 часа", 4, 200000, 2, TPeriodType::Hours, 1, false, true},
    {"Гостевой день", 1, 70000, 1, TPeriodType::Days, 0, false, true},
    {"Абонемент на 10 дней", 1, 249950, 10, TPeriodType::Days, 0, false, true},
    {"Абонемент на неделю", 1, 150000, 1, TPeriodType::Weeks, 0, false, true},
    {"Бассейн, 8 посещений за 2 недели", 3, 300000, 2, TPeriodType::Weeks, 8, false, true},
    {"Тренажёрный зал, месяц", 1, 350000, 1, TPeriodType::Months, 0, false, true},
    {"Тренажёрный зал, 12 посещений", 1, 300000, 1, TPeriodType::Months, 12, false, true},
    {"Йога, 8 занятий", 2, 280000, 1, TPeriodType::Months, 8, false, true},
    {"Пилатес, 8 занятий", 2, 280000, 1, TPeriodType::Months, 8, false, true},
    {"Бокс, 12 занятий", 4, 360000, 1, TPeriodType::Months, 12, false, true},
    {"Бассейн на 3 месяца", 3, 900000, 3, TPeriodType::Months, 0, false, true},
    {"Абонемент на полгода", 1, 1500000, 6, TPeriodType::Months, 0, false, true},
    {"Годовой абонемент в тренажёрный зал", 1, 2500000, 1, TPeriodType::Years, 0, false, true},
    {"Годовой абонемент в бассейн", 3, 2800000, 1, TPeriodType::Years, 0, false, true},
    {"Сауна после тренировки", 5, 30000, 1, TPeriodType::Months, 4, true, true},
    {"Фитнес-тестирование", 1, 100000, 1, TPeriodType::Years, 1, true, true},
    {"Полотенце и шкафчик", 0, 20000, 1, TPeriodType::Months, 0, true, true},
    {"Аэробика (снята с продажи)", 2, 250000, 1, TPeriodType::Months, 8, false, false},
};

// One packet; Services holds positions in the Services array, not database IDs, and these are
// mapped through TCatalogue::ServiceIds.
struct TPacketSeed
{
    const char *Name;
    qint64 PriceKopecks;
    int Period;
    int PeriodType;
    QList<int> Services; // indices in Services
};

// No packet has more than four services; the client loop keys a packet's services as packet number
// * 10 + position, which stays unambiguous only while a packet has at most nine.
const TPacketSeed Packets[] = {
    {"Стартовый", 420000, 1, TPeriodType::Months, {10, 19, 21}},
    {"Фитнес и бассейн", 600000, 1, TPeriodType::Months, {10, 9, 21}},
    {"Групповые программы", 500000, 1, TPeriodType::Months, {12, 13}},
    {"Всё включено", 800000, 1, TPeriodType::Months, {10, 12, 19, 21}},
    {"Годовой премиум", 4800000, 1, TPeriodType::Years, {17, 18, 20, 21}},
    {"Пробная неделя", 180000, 1, TPeriodType::Weeks, {8, 19, 21}},
    {"Единоборства на 3 месяца", 950000, 3, TPeriodType::Months, {14, 21}},
};

// Male forms only: FemaleSurname derives each woman's form. Every surname list is built in this
// order and picked by index I, so a client's surname and its Latin form in the e-mail address
// agree.
const char *const Surnames[] = {
    "Иванов",      "Смирнов",   "Кузнецов",   "Попов",      "Васильев", "Петров",     "Соколов",
    "Михайлов",    "Новиков",   "Фёдоров",    "Морозов",    "Волков",   "Алексеев",   "Лебедев",
    "Семёнов",     "Егоров",    "Павлов",     "Козлов",     "Степанов", "Николаев",   "Орлов",
    "Андреев",     "Макаров",   "Никитин",    "Захаров",    "Зайцев",   "Соловьёв",   "Борисов",
    "Яковлев",     "Григорьев", "Романов",    "Воробьёв",   "Сергеев",  "Кузьмин",    "Фролов",
    "Александров", "Дмитриев",  "Королёв",    "Гусев",      "Киселёв",  "Ильин",      "Максимов",
    "Поляков",     "Сорокин",   "Виноградов", "Ковалёв",    "Белов",    "Медведев",   "Антонов",
    "Тарасов",     "Жуков",     "Баранов",    "Филиппов",   "Комаров",  "Давыдов",    "Беляев",
    "Герасимов",   "Богданов",  "Осипов",     "Сидоров",    "Матвеев",  "Титов",      "Марков",
    "Миронов",     "Крылов",    "Куликов",    "Карпов",     "Власов",   "Мельников",  "Денисов",
    "Гаврилов",    "Тихонов",   "Казаков",    "Афанасьев",  "Данилов",  "Савельев",   "Тимофеев",
    "Фомин",       "Чернов",    "Абрамов",    "Мартынов",   "Ефимов",   "Федотов",    "Щербаков",
    "Назаров",     "Калинин",   "Исаев",      "Чернышёв",   "Быков",    "Маслов",     "Родионов",
    "Коновалов",   "Лазарев",   "Воронин",    "Климов",     "Филатов",  "Пономарёв",  "Голубев",
    "Кудрявцев",   "Прохоров",  "Наумов",     "Потапов",    "Журавлёв", "Овчинников", "Трофимов",
    "Леонов",      "Соболев",   "Ермаков",    "Колесников", "Гончаров", "Емельянов",  "Никифоров",
    "Грачёв",      "Котов",     "Гришин",     "Ефремов",    "Архипов",  "Громов",     "Кириллов",
    "Малышев",     "Панов",     "Моисеев",    "Румянцев",   "Акимов",   "Кондратьев", "Бирюков",
    "Горбунов",    "Анисимов",  "Ерёмин",     "Тихомиров",  "Галкин",   "Лукьянов",   "Михеев",
    "Скворцов",    "Юдин",      "Белоусов",   "Нестеров",   "Симонов",  "Прокофьев",  "Харитонов",
    "Князев",      "Цветков",   "Левин",      "Агапов",     "Ёлкин",    "Островский", "Жуковский",
    "Вишневецкий", "Белых",     "Черных",     "Ковальчук",  "Шевченко", "Дёмин",      "Шубин",
};

// Picked by index J, as is their Latin form built from this same list, so a first name and its
// spelling in the address match.
const char *const MaleNames[] = {
    "Александр",  "Алексей",  "Андрей",    "Антон",   "Артём",    "Борис",     "Вадим",
    "Валерий",    "Василий",  "Виктор",    "Виталий", "Владимир", "Владислав", "Всеволод",
    "Вячеслав",   "Геннадий", "Георгий",   "Глеб",    "Григорий", "Даниил",    "Денис",
    "Дмитрий",    "Евгений",  "Егор",      "Иван",    "Игорь",    "Илья",      "Кирилл",
    "Константин", "Лев",      "Леонид",    "Максим",  "Марк",     "Матвей",    "Михаил",
    "Никита",     "Николай",  "Олег",      "Павел",   "Пётр",     "Роман",     "Руслан",
    "Семён",      "Сергей",   "Станислав", "Степан",  "Тимофей",  "Фёдор",     "Юрий",
    "Ярослав",
};

const char *const FemaleNames[] = {
    "Александра", "Алина",     "Алла",     "Анастасия", "Анна",     "Валентина", "Валерия",
    "Вера",       "Вероника",  "Виктория", "Галина",    "Дарья",    "Диана",     "Ева",
    "Евгения",    "Екатерина", "Елена",    "Елизавета", "Жанна",    "Зоя",       "Инна",
    "Ирина",      "Карина",    "Кира",     "Ксения",    "Лариса",   "Лидия",     "Любовь",
    "Людмила",    "Маргарита", "Марина",   "Мария",     "Милана",   "Надежда",   "Наталья",
    "Нина",       "Оксана",    "Ольга",    "Полина",    "Светлана", "Софья",     "Тамара",
    "Татьяна",    "Ульяна",    "Юлия",     "Яна",
};

// Patronymics, male and female form from the same father's name.
const char *const Patronymics[][2] = {
    {"Александрович", "Александровна"},
    {"Алексеевич", "Алексеевна"},
    {"Андреевич", "Андреевна"},
    {"Анатольевич", "Анатольевна"},
    {"Борисович", "Борисовна"},
    {"Васильевич", "Васильевна"},
    {"Викторович", "Викторовна"},
    {"Владимирович", "Владимировна"},
    {"Вячеславович", "Вячеславовна"},
    {"Геннадьевич", "Геннадьевна"},
    {"Георгиевич", "Георгиевна"},
    {"Григорьевич", "Григорьевна"},
    {"Дмитриевич", "Дмитриевна"},
    {"Евгеньевич", "Евгеньевна"},
    {"Иванович", "Ивановна"},
    {"Игоревич", "Игоревна"},
    {"Ильич", "Ильинична"},
    {"Константинович", "Константиновна"},
    {"Леонидович", "Леонидовна"},
    {"Максимович", "Максимовна"},
    {"Михайлович", "Михайловна"},
    {"Николаевич", "Николаевна"},
    {"Олегович", "Олеговна"},
    {"Павлович", "Павловна"},
    {"Петрович", "Петровна"},
    {"Романович", "Романовна"},
    {"Сергеевич", "Сергеевна"},
    {"Степанович", "Степановна"},
    {"Фёдорович", "Фёдоровна"},
    {"Юрьевич", "Юрьевна"},
};

// Moscow several times: most clients live nearby.
const char *const Cities[] = {
    "г. Москва", "г. Москва", "г. Москва", "г. Москва",  "г. Москва",   "г. Москва",
    "г. Москва", "г. Химки",  "г. Мытищи", "г. Королёв", "г. Подольск", "г. Красногорск",
};

const char *const Streets[] = {
    "ул. Ленина",      "ул. Пушкина",       "ул. Гагарина",   "ул. Советская",
    "пр-т Мира",       "ул. Садовая",       "ул. Лесная",     "ул. Школьная",
    "ул. Новая",       "ул. Центральная",   "ул. Молодёжная", "Набережная ул.",
    "ул. Зелёная",     "ул. Кирова",        "ул. Чехова",     "ул. Тверская",
    "ул. Профсоюзная", "ул. Первомайская",  "ул. Луговая",    "ул. Октябрьская",
    "ш. Энтузиастов",  "б-р Рокоссовского", "Ленинский пр-т", "ул. Маршала Жукова",
};

const char *const PassportIssuers[] = {
    "ОВД района Хамовники г. Москвы",
    "ГУ МВД России по г. Москве",
    "ОУФМС России по г. Москве в р-не Марьино",
    "ТП УФМС России по Московской обл. в г. Химки",
    "Отделом УФМС России по г. Москве по р-ну Басманный",
    "ГУ МВД России по Московской области",
    "ОВД Мытищинского р-на Московской обл.",
    "Отделением УФМС России по г. Москве по р-ну Перово",
};

const char *const ClientComments[] = {
    "Постоянный клиент",
    "Предпочитает утренние тренировки",
    "Скидка 10% по карте партнёра",
    "Просит звонить после 18:00",
    "Противопоказаны силовые нагрузки, есть справка",
    "Пришёл по рекомендации",
};

// The empty entry leaves some payments without a comment.
const char *const PaymentComments[] = {"Наличные", "Банковская карта", "", "Перевод по СБП"};

const char *const MailDomains[]
    = {"mail.ru", "yandex.ru", "gmail.com", "bk.ru", "rambler.ru", "list.ru"};

// Clients written by one EXECUTE BLOCK: big enough to pay for its compilation, small enough
// for a progress line every few seconds.
constexpr int ChunkClients = 2000;

// The error of a run the caller stopped; FillDemoDatabase throws it as a TDbError, so a stop ends
// the run like any other failure.
const QString StoppedText = QStringLiteral("прервано");

// The female form of a male surname: "-ский" and "-цкий" become "-ская" and "-цкая" (Островский
// gives Островская), "-ов", "-ев", "-ёв", "-ин" and "-ын" take an "а" (Иванов gives Иванова), and
// any other ending, as in Белых or Ковальчук, stays as it is.
QString FemaleSurname(const QString &AMale)
{
    // Checked before the suffix list; only the last two letters, "ий", are swapped for "ая".
    if (AMale.endsWith(QStringLiteral("ский")) || AMale.endsWith(QStringLiteral("цкий")))
        return AMale.left(AMale.size() - 2) + QStringLiteral("ая");
    static const QStringList suffixes{QStringLiteral("ов"), QStringLiteral("ев"),
                                      QStringLiteral("ёв"), QStringLiteral("ин"),
                                      QStringLiteral("ын")};
    for (const QString &suffix : suffixes)
        if (AMale.endsWith(suffix))
            return AMale + QStringLiteral("а");
    return AMale;
}

// Latin letters for e-mail addresses (the common passport transliteration).
QString Translit(const QString &AText)
{
    // Built once, on the first call: the 33 lower-case letters are paired by position with their
    // Latin spellings.
    static const QHash<QChar, QString> table = [] {
        const QString from = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
        const QStringList to{"a",  "b",  "v",  "g",  "d",    "e", "e", "zh", "z", "i",  "y",
                             "k",  "l",  "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f",
                             "kh", "ts", "ch", "sh", "shch", "",  "y", "",   "e", "yu", "ya"};
        QHash<QChar, QString> map;
        for (qsizetype i = 0; i < from.size(); ++i)
            map.insert(from.at(i), to.at(i));
        return map;
    }();
    QString result;
    // Lower-cased first, so capitals map too; a character not in the table is kept when it is a
    // letter or digit and dropped otherwise. Фёдоров becomes fedorov, ъ and ь give nothing, and
    // blanks or hyphens vanish.
    for (const QChar c : AText.toLower())
        result += table.value(c, c.isLetterOrNumber() ? QString(c) : QString());
    return result;
}

// A text constant of the program as an SQL literal.
QString Literal(const QString &AText)
{
    // Single quotes are doubled, as SQL requires, so a text with an apostrophe stays one literal.
    QString text = AText;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString MoneyLiteral(qint64 AKopecks)
{
    // The text goes into the block unquoted, in the place of a number.
    return TMoney::FromKopecks(AKopecks).ToString();
}

// DECODE(AExpr, 0, v0, 1, v1, ..., default): the value at index AExpr of a list of literals.
QString Pick(const QString &AExpr, const QStringList &AValues, int AFirstKey = 0,
             const QString &ADefault = QString())
{
    // Example: Pick("I", {"'a'", "'b'"}) gives DECODE(I, 0, 'a', 1, 'b'); with AFirstKey 1 the
    // keys are 1 and 2, and a non-empty ADefault is appended as the last argument.
    QStringList parts{AExpr};
    for (qsizetype i = 0; i < AValues.size(); ++i)
        parts << QString::number(AFirstKey + i) << AValues.at(i);
    if (!ADefault.isEmpty())
        parts << ADefault;
    return QStringLiteral("DECODE(") + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// As Pick for texts: DECODE of literals of different lengths gives a blank-padded CHAR.
QString PickText(const QString &AExpr, const QStringList &AValues, const QString &ADefault = {})
{
    return QStringLiteral("TRIM(") + Pick(AExpr, AValues, 0, ADefault) + QLatin1Char(')');
}

// Turns a fixed array of UTF-8 C strings into SQL literals, in order; N comes from the array's
// type.
template<typename T, std::size_t N> QStringList Literals(const T (&AList)[N])
{
    QStringList result;
    for (const auto &item : AList)
        result << Literal(QString::fromUtf8(item));
    return result;
}

QString TimestampLiteral(const QDateTime &AMoment)
{
    // Milliseconds are kept, so moments that differ by less than a second stay apart.
    return QStringLiteral("TIMESTAMP '%1'")
        .arg(AMoment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

// The client loop's text, built into the program from demo_clients.sql; the comment at its
// head is left out.
QString ClientBlockTemplate()
{
    // The script is a Qt resource built into the program; it is read again for every chunk, and if
    // it cannot be opened the load stops with a TDbError.
    QFile file(QStringLiteral(":/tarvelion/demo_clients.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw TDbError(QStringLiteral("Не найден сценарий примеров (demo_clients.sql)"));
    const QString text = QString::fromUtf8(file.readAll());
    return text.mid(text.indexOf(QLatin1String("EXECUTE BLOCK")));
}

// What the client loop needs of the catalogue once it is written.
struct TCatalogue
{
    QList<int> ServiceIds; // per Services entry
    QList<int> RoomIds;    // per Rooms entry
    QList<int> PacketIds;  // per Packets entry
};

// The loop that writes the clients AFirst..ALast-1 (numbers of the run, not IDs), each with
// payments, purchases, about 30 closed visits over the time since registration and, for about
// 3 in 100, an open visit today. Everything drawn comes from a generator seeded by the client's
// number, so a client's data does not depend on how the run is cut into blocks. The client row
// gets its balance and its last-visit figures at the end: the visit triggers are off meanwhile.
QString ClientBlock(int AFirst, int ALast, quint32 ASeed, const QDateTime &ANow,
                    const TCatalogue &ACatalogue)
{
    // Each list holds ready SQL literals; index i of the four surname lists is one surname in its
    // male, female, Latin male and Latin female form.
    QStringList maleSurnames;
    QStringList femaleSurnames;
    QStringList maleSurnamesLatin;
    QStringList femaleSurnamesLatin;
    for (const char *name : Surnames) {
        const QString male = QString::fromUtf8(name);
        const QString female = FemaleSurname(male);
        maleSurnames << Literal(male);
        femaleSurnames << Literal(female);
        maleSurnamesLatin << Literal(Translit(male));
        femaleSurnamesLatin << Literal(Translit(female));
    }
    QStringList maleNamesLatin;
    QStringList femaleNamesLatin;
    for (const char *name : MaleNames)
        maleNamesLatin << Literal(Translit(QString::fromUtf8(name)));
    for (const char *name : FemaleNames)
        femaleNamesLatin << Literal(Translit(QString::fromUtf8(name)));
    QStringList malePatronymics;
    QStringList femalePatronymics;
    for (const auto &pair : Patronymics) {
        malePatronymics << Literal(QString::fromUtf8(pair[0]));
        femalePatronymics << Literal(QString::fromUtf8(pair[1]));
    }

    // Services on sale by themselves, and what every service costs, gives and where.
    QStringList sellable;
    QStringList priceBySid;
    QStringList roomBySid;
    QStringList countBySid;
    // sellable keeps only active services that are not packet-only: 19 of the 23 entries, so the
    // loop's MOD(R, 19) picks among those 19.
    for (int i = 0; i < int(std::size(Services)); ++i) {
        const TServiceSeed &s = Services[i];
        const QString sid = QString::number(ACatalogue.ServiceIds.at(i));
        if (s.IsActive && !s.InPacketOnly)
            sellable << sid;
        // The three by-SID lists are flat key and value pairs for byKey: the service ID, then its
        // price, its room ID (0 when none) or its use count.
        priceBySid << sid << MoneyLiteral(s.PriceKopecks);
        roomBySid << sid << QString::number(s.Room > 0 ? ACatalogue.RoomIds.at(s.Room - 1) : 0);
        countBySid << sid << QString::number(s.CountInit);
    }
    QStringList packetIds;
    QStringList packetPrices;
    QStringList packetSizes;
    QStringList packetServices; // key packet number * 10 + position
    for (int p = 0; p < int(std::size(Packets)); ++p) {
        packetIds << QString::number(ACatalogue.PacketIds.at(p));
        packetPrices << MoneyLiteral(Packets[p].PriceKopecks);
        packetSizes << QString::number(Packets[p].Services.size());
        // Example: the first packet, Стартовый, gets keys 11, 12 and 13, mapped to the IDs of
        // Services[10], [19] and [21].
        for (int j = 0; j < Packets[p].Services.size(); ++j)
            packetServices << QString::number((p + 1) * 10 + j + 1)
                           << QString::number(ACatalogue.ServiceIds.at(Packets[p].Services.at(j)));
    }
    // Unlike Pick, byKey takes its keys from the pairs themselves, such as service IDs, and adds
    // no default.
    auto byKey = [](const QString &AExpr, const QStringList &APairs) {
        return QStringLiteral("DECODE(") + AExpr + QStringLiteral(", ")
               + APairs.join(QLatin1String(", ")) + QLatin1Char(')');
    };

    QString block = ClientBlockTemplate();

    // %BASE% is midnight of the run's day, %NOW% the run's moment itself.
    const QDateTime base(ANow.date(), QTime(0, 0));
    // Every key is replaced at each place it occurs in the template. The seed is reduced modulo
    // 2^31, the modulus of the generator step, so it starts as a state that step can hold.
    const QList<QPair<QString, QString>> values{
        // an LCG step; R gets the upper 21 bits of the new state (the low ones repeat soon)
        {"%RND%", "X = MOD(X * 1103515245 + 12345, 2147483648); R = X / 1024;"},
        {"%FIRST%", QString::number(AFirst)},
        {"%LAST%", QString::number(ALast)},
        {"%SEED%", QString::number(ASeed % 2147483648u)},
        {"%TODAY%", QStringLiteral("DATE '%1'").arg(ANow.date().toString(Qt::ISODate))},
        {"%BASE%", TimestampLiteral(base)},
        {"%NOW%", TimestampLiteral(ANow)},
        {"%NSURNAMES%", QString::number(std::size(Surnames))},
        {"%NMALE%", QString::number(std::size(MaleNames))},
        {"%NFEMALE%", QString::number(std::size(FemaleNames))},
        {"%NPATRONYMICS%", QString::number(std::size(Patronymics))},
        {"%NPACKETS%", QString::number(std::size(Packets))},
        {"%MSURNAME_LAT%", PickText("I", maleSurnamesLatin)},
        {"%FSURNAME_LAT%", PickText("I", femaleSurnamesLatin)},
        {"%MSURNAME%", PickText("I", maleSurnames)},
        {"%FSURNAME%", PickText("I", femaleSurnames)},
        {"%MNAME_LAT%", PickText("J", maleNamesLatin)},
        {"%FNAME_LAT%", PickText("J", femaleNamesLatin)},
        {"%MNAME%", PickText("J", Literals(MaleNames))},
        {"%FNAME%", PickText("J", Literals(FemaleNames))},
        {"%MPATRONYMIC%", PickText("I", malePatronymics)},
        {"%FPATRONYMIC%", PickText("I", femalePatronymics)},
        {"%MAILDOMAIN%",
         PickText(QStringLiteral("MOD(R, %1)").arg(std::size(MailDomains)), Literals(MailDomains))},
        {"%CITY%", PickText(QStringLiteral("MOD(R, %1)").arg(std::size(Cities)), Literals(Cities))},
        {"%STREET%",
         PickText(QStringLiteral("MOD(R, %1)").arg(std::size(Streets)), Literals(Streets))},
        {"%ISSUER%", PickText(QStringLiteral("MOD(R, %1)").arg(std::size(PassportIssuers)),
                              Literals(PassportIssuers))},
        // most clients have no note: the index runs past the list and DECODE gives ''
        {"%COMMENT%", PickText(QStringLiteral("MOD(R, 40)"), Literals(ClientComments), "''")},
        {"%PAYMENT_COMMENT%", PickText(QStringLiteral("MOD(R, %1)").arg(std::size(PaymentComments)),
                                       Literals(PaymentComments))},
        {"%SELLABLE%", Pick(QStringLiteral("MOD(R, %1)").arg(sellable.size()), sellable)},
        {"%PACKET_PRICE%", Pick("PK", packetPrices, 1)},
        {"%PACKET_ID%", Pick("PK", packetIds, 1)},
        {"%PACKET_SIZE%", Pick("PK", packetSizes, 1)},
        {"%PACKET_SERVICE%", byKey("PK * 10 + J", packetServices)},
        {"%PRICE_BY_SID%", byKey("SID", priceBySid)},
        {"%ROOM_BY_SID%", byKey("SID", roomBySid)},
        {"%COUNT_BY_SID%", byKey("SID", countBySid)},
    };
    for (const auto &[key, value] : values)
        block.replace(key, value);
    return block;
}

// Writes rooms, then services, then packets with their links, because each step needs the IDs the
// step before returned; the caller runs it inside one transaction.
void WriteCatalogue(const TSqlRunner &ASql, const QDateTime &ANow, TCatalogue *ACatalogue)
{
    for (const TRoomSeed &room : Rooms) {
        ACatalogue->RoomIds << ASql.InsertReturningId(
            {"INSERT INTO ROOMS (NAME, VOLUME, COMMENTS, IS_ACTIVE, IS_DELETED)",
             "VALUES (:name_, :volume_, :comments_, 1, 0)", "RETURNING ID"},
            {{"name_", QString::fromUtf8(room.Name)},
             {"volume_", room.Volume},
             {"comments_", QString::fromUtf8(room.Comments)}});
    }
    // The catalogue is on sale from 1 January three years back to 31 December two years ahead: in
    // 2026 that is 2023-01-01 to 2028-12-31, each day from 7:00 to 23:00.
    const QDate startDate(ANow.date().year() - 3, 1, 1);
    const QDate stopDate(ANow.date().year() + 2, 12, 31);
    const QStringList serviceInsert{
        "INSERT INTO SERVICES (NAME, PRICE, PERIOD, PERIOD_TYPE, ID_ROOM, START_DATE, START_TIME,",
        " STOP_DATE, STOP_TIME, COUNT_INIT, VOLUME, UPDATED_TIME, UPDATED_BY, COMMENTS, IS_ACTIVE,",
        " IN_PACKET_ONLY, IS_DELETED)",
        "VALUES (:name_, :price_, :period_, :periodType_, :roomId_, :startDate_, :startTime_,",
        " :stopDate_, :stopTime_, :count_, :volume_, :updated_, 1, :comments_, :active_,",
        " :packetOnly_, 0)",
        "RETURNING ID"};
    // n gives every catalogue row its own UPDATED_TIME one millisecond apart: the 23 services get
    // ANow plus 1 to 23 ms, the packets carry on from 24.
    int n = 0;
    for (const TServiceSeed &s : Services) {
        // A service with no room is written with ID_ROOM 0 and VOLUME 0.
        const int roomId = s.Room > 0 ? ACatalogue->RoomIds.at(s.Room - 1) : 0;
        ACatalogue->ServiceIds << ASql.InsertReturningId(
            serviceInsert, {{"name_", QString::fromUtf8(s.Name)},
                            {"price_", TMoney::FromKopecks(s.PriceKopecks).ToSqlValue()},
                            {"period_", s.Period},
                            {"periodType_", s.PeriodType},
                            {"roomId_", roomId},
                            {"startDate_", startDate},
                            {"startTime_", QTime(7, 0)},
                            {"stopDate_", stopDate},
                            {"stopTime_", QTime(23, 0)},
                            {"count_", s.CountInit},
                            {"volume_", s.Room > 0 ? Rooms[s.Room - 1].Volume : 0},
                            {"updated_", ANow.addMSecs(++n)},
                            {"comments_", QString()},
                            {"active_", s.IsActive ? 1 : 0},
                            {"packetOnly_", s.InPacketOnly ? 1 : 0}});
    }
    for (const TPacketSeed &p : Packets) {
        const QDateTime updated = ANow.addMSecs(++n);
        const int packetId = ASql.InsertReturningId(
            {"INSERT INTO PACKETS (NAME, PRICE, PERIOD, PERIOD_TYPE, START_DATE, START_TIME,",
             " STOP_DATE, STOP_TIME, UPDATED_TIME, UPDATED_BY, COMMENTS, IS_ACTIVE, IS_DELETED)",
             "VALUES (:name_, :price_, :period_, :periodType_, :startDate_, :startTime_,",
             " :stopDate_, :stopTime_, :updated_, 1, :comments_, 1, 0)", "RETURNING ID"},
            {{"name_", QString::fromUtf8(p.Name)},
             {"price_", TMoney::FromKopecks(p.PriceKopecks).ToSqlValue()},
             {"period_", p.Period},
             {"periodType_", p.PeriodType},
             {"startDate_", startDate},
             {"startTime_", QTime(7, 0)},
             {"stopDate_", stopDate},
             {"stopTime_", QTime(23, 0)},
             {"updated_", updated},
             {"comments_", QString()}});
        ACatalogue->PacketIds << packetId;
        // A packet's links carry the packet's own UPDATED_TIME as their CREATED_TIME.
        for (int index : p.Services) {
            ASql.Exec(
                {"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE, CREATED_TIME, CREATED_BY)",
                 "VALUES (:packetId_, :serviceId_, :created_, 1)"},
                {{"packetId_", packetId},
                 {"serviceId_", ACatalogue->ServiceIds.at(index)},
                 {"created_", updated}});
        }
    }
}

// Runs a statement the program wrote itself, unprepared (the block's ":variables" are no
// parameters), inside the module's transaction when one is open.
void ExecRaw(const TDModule &AModule, const QString &ASql)
{
    AModule.Sql().ExecUnprepared(ASql);
}

// Trims the name, doubles any double quote inside it and encloses it in double quotes, so the
// index is named exactly, case and all.
QString Quoted(const QString &AIdentifier)
{
    QString name = AIdentifier.trimmed();
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The secondary indices of the tables the client loop writes, rebuilt once after the load: a
// sort and one pass cost less than keeping them row by row, even those the rows arrive in the
// order of. No trigger that stays on during the load reads by them.
QStringList BulkIndices(const TSqlRunner &ASql)
{
    QStringList names;
    // The NOT EXISTS leaves out every index that backs a primary, unique or foreign key, so the
    // keys are still checked during the load; indices already inactive are left out too, so they
    // are not switched on afterwards.
    ASql.Select({"SELECT I.RDB$INDEX_NAME AS NAME FROM RDB$INDICES I",
                 "WHERE I.RDB$RELATION_NAME IN ('CLIENTS', 'PAYMENTS', 'CLIENT_SERVICE',",
                 "                              'CLIENT_ACTION', 'CLIENT_ACTION_SERVICE')",
                 " AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0",
                 " AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C",
                 "                 WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"},
                {}, [&](const TSqlRow &ARow) { names << ARow.Str("NAME").trimmed(); });
    return names;
}

// The triggers that keep rows derived from the visits and purchases: the client's visit figures
// (the loop writes them itself), the per-day service counts, who is inside the club and its
// rooms, the check-ins per hour and the clients' usable-until (all made by RebuildAfterLoad).
const char *const VisitTriggers[]
    = {"CLIENT_ACTION_AI_VISIT",         "CLIENT_ACTION_AUD_VISIT",     "CLIENT_ACTION_AIUD_USE",
       "CLIENT_ACTION_SERVICE_AIUD_USE", "CLIENT_ACTION_AIUD_PRESENCE", "CAS_AIUD_PRESENCE",
       "CLIENT_ACTION_AIUD_INSIDE",      "CLIENTS_AU_INSIDE",           "CLIENT_ACTION_AIUD_HOURS",
       "CLIENT_SERVICE_AIUD_USABLE"};

// The rows that the visit triggers would have kept, made in one pass each once the load is done
// and the triggers and indices are on again (a visit is action type 1, as in the client loop).
// Whatever else is derived from the sample's rows is rebuilt here too.
void RebuildAfterLoad(TDModule &AModule, const std::function<void(const QString &)> &AProgress)
{
    // The module rebuilds the service use counts and the overview counts; only the two presence
    // tables are filled here, both in one transaction.
    const TSqlRunner &sql = AModule.Sql();
    AProgress(QStringLiteral("счетчики услуг"));
    AModule.RebuildServiceUseCounts();
    AModule.RebuildOverviewCounts();
    AProgress(QStringLiteral("кто сейчас в клубе"));
    sql.TransactionOrThrow([&sql] {
        // One ROOM_PRESENCE row for each service of every visit (action type 1) that has no
        // OUT_TIME yet.
        sql.Exec({"INSERT INTO ROOM_PRESENCE",
                  " (ID_ACTION_SERVICE, ID_ACTION, ID_CLIENT, ID_ROOM, ID_SERVICE)",
                  "SELECT S.ID, A.ID, A.ID_CLIENT, S.ID_ROOM, S.ID_SERVICE",
                  " FROM CLIENT_ACTION A JOIN CLIENT_ACTION_SERVICE S ON S.ID_ACTION = A.ID",
                  " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1"},
                 {});
        // One CLUB_PRESENCE row for each open visit, with the client's names and SUMMA copied in;
        // the LEFT JOIN keeps a visit whose client row is missing, with those columns NULL.
        sql.Exec({"INSERT INTO CLUB_PRESENCE (ID_ACTION, ID_CLIENT, IN_TIME, LAST_NAME,",
                  " FIRST_NAME, MIDDLE_NAME, SUMMA)",
                  "SELECT A.ID, A.ID_CLIENT, A.IN_TIME, C.LAST_NAME, C.FIRST_NAME,",
                  " C.MIDDLE_NAME, C.SUMMA",
                  " FROM CLIENT_ACTION A LEFT JOIN CLIENTS C ON C.ID = A.ID_CLIENT",
                  " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1"},
                 {});
    });
}

// Switches the visit triggers and the bulk indices off for the load and on again afterwards,
// also when the load fails.
class TBulkLoadMode
{
public:
    // FActive is set only after Switch(false) returns; if it throws, the constructor is left and
    // no destructor runs for an object that was never built.
    TBulkLoadMode(const TDModule &AModule, QStringList AIndices)
        : FModule(AModule)
        , FIndices(std::move(AIndices))
    {
        Switch(false);
        FActive = true;
    }
    // Any std::exception is swallowed, since a destructor must not throw while another exception
    // is unwinding the stack.
    ~TBulkLoadMode()
    {
        try {
            Restore();
        } catch (const std::exception &) {
        }
    }
    void Restore()
    {
        // FActive is cleared before switching back on, so after an explicit Restore, even one that
        // fails, the destructor does nothing.
        if (!FActive)
            return;
        FActive = false;
        Switch(true);
    }

private:
    void Switch(bool AOn)
    {
        // Each trigger and index gets its own ALTER statement, triggers first and then indices, in
        // both directions.
        const QString state = AOn ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE");
        for (const char *trigger : VisitTriggers)
            ExecRaw(FModule, QStringLiteral("ALTER TRIGGER ") + QLatin1String(trigger) + state);
        for (const QString &index : FIndices)
            ExecRaw(FModule, QStringLiteral("ALTER INDEX ") + Quoted(index) + state);
    }

    const TDModule &FModule;
    QStringList FIndices;
    bool FActive = false;
};

} // namespace

// Returns true only when the whole load succeeded; on failure it returns false and, when AError is
// not null, puts the reason there. AOptions.Progress and AOptions.Stopped are optional and called
// only when set.
bool FillDemoDatabase(const QString &APath, const TDemoOptions &AOptions, QString *AError)
{
    QString error;
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    auto progress = [&](const QString &AText) {
        if (AOptions.Progress)
            AOptions.Progress(AText);
    };
    auto stopped = [&] {
        return AOptions.Stopped && AOptions.Stopped();
    };
    // Zero clients is allowed: the catalogue is written and the client loop never runs.
    if (AOptions.Clients < 0)
        return fail(QStringLiteral("Число клиентов не может быть отрицательным"));
    if (!QFileInfo(APath).isFile())
        return fail(QStringLiteral("Файл базы данных не найден: %1").arg(APath));
    bool forcedWrites = false;
    // A file that does not open is told of as the program's start tells of it.
    if (!TFirebirdClient::ReadForcedWrites(APath, &forcedWrites, &error)) {
        QString details;
        // A TDModule made for this alone gives the message, with its details appended when there
        // are any.
        const QString text = TDModule().OpenFailureText(APath, &details);
        return fail(details.isEmpty() ? text : text + QStringLiteral("\nПодробности: ") + details);
    }
    // Forced writes are switched off only when they were on, and forcedWrites remembers that for
    // the end of the run.
    if (forcedWrites && !TFirebirdClient::WriteForcedWrites(APath, false, &error))
        return fail(error);

    bool ok = true;
    {
        // dm lives in this block only, so it is destroyed before forced writes are written back
        // below.
        TDModule dm;
        if (!dm.OpenDatabase(APath)) {
            QString details;
            const QString text = dm.OpenFailureText(APath, &details);
            ok = fail(details.isEmpty() ? text
                                        : text + QStringLiteral("\nПодробности: ") + details);
        } else {
            try {
                const TSqlRunner &sql = dm.Sql();
                int existing = 0;
                // One sum over clients, rooms, services and packets: a single row of any kind
                // refuses the file.
                sql.Select(
                    {"SELECT (SELECT COUNT(*) FROM CLIENTS) + (SELECT COUNT(*) FROM ROOMS)",
                     " + (SELECT COUNT(*) FROM SERVICES) + (SELECT COUNT(*) FROM PACKETS) AS N",
                     "FROM RDB$DATABASE"},
                    {}, [&](const TSqlRow &ARow) { existing = ARow.Int("N"); });
                if (existing > 0)
                    throw TDbError(QStringLiteral("База данных уже содержит клиентов или каталог: "
                                                  "примеры пишутся только в новую базу"));

                // One moment for the whole run: the catalogue's times and every client block
                // derive from it.
                const QDateTime now = QDateTime::currentDateTime();
                TCatalogue catalogue;
                progress(QStringLiteral("каталог: залы, услуги, пакеты"));
                // The catalogue gets its own transaction, ahead of the clients' one.
                sql.TransactionOrThrow([&] { WriteCatalogue(sql, now, &catalogue); });

                // A stop asked while the catalogue was written is seen here, before any trigger or
                // index is touched.
                if (stopped())
                    throw TDbError(StoppedText);
                // Built after the catalogue, so the catalogue's rows went through the triggers as
                // usual; from here until Restore the visit triggers and bulk indices are off, and
                // the destructor switches them on again if anything below throws.
                TBulkLoadMode bulk(dm, BulkIndices(sql));
                sql.TransactionOrThrow([&] {
                    // All chunks run in one transaction: 4500 clients give blocks 0..1999,
                    // 2000..3999 and 4000..4499, and a stop after any block throws out of the
                    // transaction.
                    for (int first = 0; first < AOptions.Clients; first += ChunkClients) {
                        const int last = std::min(AOptions.Clients, first + ChunkClients);
                        const QString block
                            = ClientBlock(first, last, AOptions.Seed, now, catalogue);
                        ExecRaw(dm, block);
                        progress(
                            QStringLiteral("клиенты: %1 из %2").arg(last).arg(AOptions.Clients));
                        if (stopped())
                            throw TDbError(StoppedText);
                    }
                });
                progress(QStringLiteral("индексы"));
                // Restored before the rebuild, so the rebuilt rows and the statistics below meet
                // active triggers and indices.
                bulk.Restore();
                RebuildAfterLoad(dm, progress);

                // Fresh selectivity for every index, so the planner sees the filled tables.
                progress(QStringLiteral("статистика индексов"));
                QStringList indices;
                // Every user index of the database, not only the bulk ones; a non-zero system flag
                // marks the database's own indices.
                sql.Select({"SELECT RDB$INDEX_NAME AS NAME FROM RDB$INDICES",
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
                           {}, [&](const TSqlRow &ARow) { indices << ARow.Str("NAME").trimmed(); });
                for (const QString &index : indices)
                    ExecRaw(dm, QStringLiteral("SET STATISTICS INDEX ") + Quoted(index));
            } catch (const std::exception &e) {
                // Any std::exception ends the run here, a TDbError from a stop or from the check
                // for existing rows included.
                ok = fail(ExceptionText(e));
            }
        }
    }
    // Forced writes go back on whenever they were switched off, after a failure too; an error from
    // that replaces AError only when nothing failed before, so the first error is the one
    // reported.
    if (forcedWrites && !TFirebirdClient::WriteForcedWrites(APath, true, &error) && ok)
        ok = fail(error);
    return ok;
}
