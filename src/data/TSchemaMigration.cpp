#include "TSchemaMigration.h"

#include "TDatabaseCreator.h"
#include "TDbError.h"
#include "TOverviewCounts.h"
#include "TSqlRunner.h"

#include <QFile>
#include <QRegularExpression>

// How to add a step of a new version:
//  1. Change db/schema.sql as a new database should be, and set its DB_VERSION to the new
//     version; raise CurrentVersion in TSchemaMigration.h to the same number.
//  2. Append the steps of that version at the end of Steps() below, in the order they must run:
//     - Column(version, "TABLE", "COLUMN"): the column as db/schema.sql defines it;
//     - Index(version, "NAME") and Trigger(version, "NAME"): the statement of db/schema.sql
//       (a trigger is created or replaced until its body equals the one there);
//     - DataStep(version, name, rows, update): "rows" selects the rows that still need the
//       change (the step is done when it selects none), "update" changes them.
//     Anything else: a TStep with an IsDone that looks at the database, never at the version.
//  3. Test the migration from the previous version's schema (tests/data/TestMigration.cpp).
// Structure steps all run in one transaction, data steps in the next, and "DB_VERSION" is
// raised last, so a database never claims a version whose structure or data it lacks.

namespace TSchemaMigration {

namespace {

// The creation script the program was built with.
const QString &Schema()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/tarvelion/schema.sql"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QString Upper(const QString &AName)
{
    return AName.trimmed().toUpper();
}

bool Exists(const TSqlRunner &ASql, const QStringList &ALines, const TSqlParams &AParams)
{
    bool found = false;
    ASql.Select(ALines, AParams, [&](const TSqlRow &) { found = true; });
    return found;
}

// A column as the schema's CREATE TABLE defines it: "OPEN_VISITS INTEGER DEFAULT 0".
QString ColumnDefinition(const QString &ATable, const QString &AColumn)
{
    const QString table = SchemaStatement(QStringLiteral("TABLE"), ATable);
    for (QString line : table.split(QChar('\n'))) {
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.endsWith(QChar(',')))
            line.chop(1);
        if (line.section(QChar(' '), 0, 0).compare(AColumn, Qt::CaseInsensitive) == 0)
            return line;
    }
    throw TDbError(QStringLiteral("В схеме нет столбца %1.%2").arg(ATable, AColumn));
}

QString RequiredStatement(const QString &AKind, const QString &AName)
{
    const QString statement = SchemaStatement(AKind, AName);
    if (statement.isEmpty())
        throw TDbError(QStringLiteral("В схеме нет объекта %1").arg(AName));
    return statement;
}

// The part of a trigger's text that Firebird keeps as its source: from "AS" on.
QString TriggerBody(const QString &AStatement)
{
    static const QRegularExpression as(QStringLiteral("\\bAS\\b"));
    const auto match = as.match(AStatement);
    return match.hasMatch() ? AStatement.mid(match.capturedStart()).simplified() : QString();
}

TStep Column(int AVersion, const QString &ATable, const QString &AColumn)
{
    TStep step;
    step.Version = AVersion;
    step.Stage = TStage::Structure;
    step.Name = QStringLiteral("столбец %1.%2").arg(ATable, AColumn);
    step.IsDone = [=](const TSqlRunner &ASql) {
        return Exists(ASql,
                      {"SELECT 1 FROM RDB$RELATION_FIELDS",
                       " WHERE RDB$RELATION_NAME = :table_ AND RDB$FIELD_NAME = :column_"},
                      {{"table_", Upper(ATable)}, {"column_", Upper(AColumn)}});
    };
    step.Apply = [=](const TSqlRunner &ASql) {
        ASql.ExecUnprepared(
            QStringLiteral("ALTER TABLE %1 ADD %2").arg(ATable, ColumnDefinition(ATable, AColumn)));
    };
    return step;
}

// A structure step that creates the schema's object AName of AKind unless ACatalogue (a query
// on the system tables taking :name_) finds it.
TStep SchemaObject(int AVersion, const QString &ALabel, const QString &AKind,
                   const char *ACatalogue, const QString &AName)
{
    TStep step;
    step.Version = AVersion;
    step.Stage = TStage::Structure;
    step.Name = ALabel.arg(AName);
    step.IsDone = [=](const TSqlRunner &ASql) {
        return Exists(ASql, {QString::fromLatin1(ACatalogue)}, {{"name_", Upper(AName)}});
    };
    step.Apply = [=](const TSqlRunner &ASql) {
        ASql.ExecUnprepared(RequiredStatement(AKind, AName));
    };
    return step;
}

TStep Table(int AVersion, const QString &AName)
{
    return SchemaObject(AVersion, QStringLiteral("таблица %1"), QStringLiteral("TABLE"),
                        "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :name_", AName);
}

TStep Index(int AVersion, const QString &AName)
{
    return SchemaObject(AVersion, QStringLiteral("индекс %1"), QStringLiteral("INDEX"),
                        "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :name_", AName);
}

TStep Trigger(int AVersion, const QString &AName)
{
    TStep step;
    step.Version = AVersion;
    step.Stage = TStage::Structure;
    step.Name = QStringLiteral("триггер %1").arg(AName);
    step.IsDone = [=](const TSqlRunner &ASql) {
        QString source;
        ASql.Select({"SELECT RDB$TRIGGER_SOURCE AS SRC FROM RDB$TRIGGERS",
                     " WHERE RDB$TRIGGER_NAME = :name_"},
                    {{"name_", Upper(AName)}},
                    [&](const TSqlRow &ARow) { source = ARow.Str("SRC"); });
        return !source.isEmpty()
               && source.simplified()
                      == TriggerBody(RequiredStatement(QStringLiteral("TRIGGER"), AName));
    };
    step.Apply = [=](const TSqlRunner &ASql) {
        static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        QString statement = RequiredStatement(QStringLiteral("TRIGGER"), AName);
        statement.replace(create, QStringLiteral("CREATE OR ALTER TRIGGER"));
        ASql.ExecUnprepared(statement);
    };
    return step;
}

TStep Exception(int AVersion, const QString &AName)
{
    TStep step;
    step.Version = AVersion;
    step.Stage = TStage::Structure;
    step.Name = QStringLiteral("исключение %1").arg(AName);
    step.IsDone = [=](const TSqlRunner &ASql) {
        return Exists(ASql, {"SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :name_"},
                      {{"name_", Upper(AName)}});
    };
    step.Apply = [=](const TSqlRunner &ASql) {
        ASql.ExecUnprepared(RequiredStatement(QStringLiteral("EXCEPTION"), AName));
    };
    return step;
}

// A stored procedure: created unless one of its name exists.
TStep Procedure(int AVersion, const QString &AName)
{
    return SchemaObject(AVersion, QStringLiteral("процедура %1"), QStringLiteral("PROCEDURE"),
                        "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :name_", AName);
}

// ARows selects the rows that still need the change; AUpdate changes exactly those.
TStep DataStep(int AVersion, const QString &AName, const QStringList &ARows,
               const QStringList &AUpdate)
{
    TStep step;
    step.Version = AVersion;
    step.Stage = TStage::Data;
    step.Name = AName;
    step.IsDone = [=](const TSqlRunner &ASql) {
        return !Exists(ASql, ARows, {});
    };
    step.Apply = [=](const TSqlRunner &ASql) {
        ASql.Exec(AUpdate, {});
    };
    return step;
}

// --- Version 2 -----------------------------------------------------------------------------

// A client's visit figures as the visit triggers keep them.
const QString LastVisitTime = QStringLiteral(
    "(SELECT FIRST 1 A.IN_TIME FROM CLIENT_ACTION A"
    " WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1 ORDER BY A.CREATED_TIME DESC)");
const QString LastVisitCreated = QStringLiteral("(SELECT MAX(A.CREATED_TIME) FROM CLIENT_ACTION A"
                                                " WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1)");
const QString OpenVisits
    = QStringLiteral("(SELECT COUNT(*) FROM CLIENT_ACTION A"
                     " WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1 AND A.OUT_TIME IS NULL)");
const QString VisitFiguresDiffer = QStringLiteral(" WHERE C.OPEN_VISITS IS DISTINCT FROM %1"
                                                  "    OR C.LAST_VISIT_CREATED IS DISTINCT FROM %2"
                                                  "    OR C.LAST_VISIT_TIME IS DISTINCT FROM %3")
                                       .arg(OpenVisits, LastVisitCreated, LastVisitTime);

// The packet purchase that a service row S was written with: the client's latest packet row
// before it, with the same start, operator and note, written within a minute before it, for a
// packet that includes the service. Rows of a service bought alone have no such packet row.
const QString PacketPurchaseOf = QStringLiteral(
    "(SELECT P.ID FROM CLIENT_SERVICE P"
    "  WHERE P.ID = (SELECT MAX(Q.ID) FROM CLIENT_SERVICE Q"
    "                 WHERE Q.ID_CLIENT = S.ID_CLIENT AND Q.ID < S.ID"
    "                   AND COALESCE(Q.ID_SERVICE, 0) = 0 AND Q.ID_PACKET > 0)"
    "    AND P.START_TIME IS NOT DISTINCT FROM S.START_TIME"
    "    AND P.ID_MANAGER IS NOT DISTINCT FROM S.ID_MANAGER"
    "    AND P.COMMENTS IS NOT DISTINCT FROM S.COMMENTS"
    "    AND S.CREATED_TIME BETWEEN P.CREATED_TIME AND DATEADD(1 MINUTE TO P.CREATED_TIME)"
    "    AND EXISTS (SELECT 1 FROM PACKET_SERVICES PS"
    "                 WHERE PS.ID_PACKET = P.ID_PACKET AND PS.ID_SERVICE = S.ID_SERVICE))");
const QString UnlinkedPacketService
    = QStringLiteral(" WHERE S.ID_SERVICE > 0 AND COALESCE(S.ID_PACKET, 0) = 0"
                     "   AND S.ID_PACKET_PURCHASE IS NULL AND COALESCE(S.COUNT_INIT, 0) = 0"
                     "   AND %1 IS NOT NULL")
          .arg(PacketPurchaseOf);

// Minutes and hours are the length of a session: purchases of them have no end.
const QString SessionEnd = QStringLiteral(
    " WHERE S.STOP_TIME IS NOT NULL AND S.ID_PACKET_PURCHASE IS NULL"
    "   AND ((S.ID_SERVICE > 0 AND EXISTS (SELECT 1 FROM SERVICES V"
    "          WHERE V.ID = S.ID_SERVICE AND V.PERIOD_TYPE IN (1, 2)))"
    "     OR (COALESCE(S.ID_SERVICE, 0) = 0 AND S.ID_PACKET > 0 AND EXISTS (SELECT 1 FROM PACKETS K"
    "          WHERE K.ID = S.ID_PACKET AND K.PERIOD_TYPE IN (1, 2))))");

// A packet's service ends with the packet purchase and gives the catalogue's number of uses.
const QString PacketEnd = QStringLiteral(
    "(SELECT P.STOP_TIME FROM CLIENT_SERVICE P WHERE P.ID = S.ID_PACKET_PURCHASE)");
const QString CatalogueUses = QStringLiteral(
    "(SELECT COALESCE(V.COUNT_INIT, 0) FROM SERVICES V WHERE V.ID = S.ID_SERVICE)");
const QString PacketTermsDiffer
    = QStringLiteral(" WHERE S.ID_PACKET_PURCHASE > 0"
                     "   AND (S.STOP_TIME IS DISTINCT FROM %1 OR COALESCE(S.COUNT_INIT, 0) <> %2)")
          .arg(PacketEnd, CatalogueUses);

// --- Version 3 -----------------------------------------------------------------------------

// The service rows of the open visits that are not yet counted inside their rooms.
const QString MissingPresence = QStringLiteral(
    " FROM CLIENT_ACTION A JOIN CLIENT_ACTION_SERVICE S ON S.ID_ACTION = A.ID + 0"
    " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1"
    "   AND NOT EXISTS (SELECT 1 FROM ROOM_PRESENCE P WHERE P.ID_ACTION_SERVICE = S.ID)");

// --- Version 5 -----------------------------------------------------------------------------

// The service of a room presence row's service row, and the presence rows that lack it.
const QString PresenceService = QStringLiteral(
    "(SELECT S.ID_SERVICE FROM CLIENT_ACTION_SERVICE S WHERE S.ID = P.ID_ACTION_SERVICE)");
const QString PresenceWithoutService
    = QStringLiteral(" WHERE P.ID_SERVICE IS DISTINCT FROM %1").arg(PresenceService);

// The open visits that are not yet counted inside the club.
const QString MissingClubPresence
    = QStringLiteral(" FROM CLIENT_ACTION A LEFT JOIN CLIENTS C ON C.ID = A.ID_CLIENT"
                     " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1"
                     "   AND NOT EXISTS (SELECT 1 FROM CLUB_PRESENCE V WHERE V.ID_ACTION = A.ID)");

// --- Version 9 -----------------------------------------------------------------------------

// The check-ins per day and hour, counted afresh from the visits when the counts do not add up
// to them: a visit made by another desk between the two transactions of the migration is counted
// once all the same.
TStep VisitHourCounts()
{
    TStep step;
    step.Version = 9;
    step.Stage = TStage::Data;
    step.Name = QStringLiteral("число посещений по часам");
    step.IsDone = [](const TSqlRunner &ASql) {
        return !Exists(ASql,
                       {"SELECT 1 FROM RDB$DATABASE",
                        " WHERE (SELECT COUNT(*) FROM CLIENT_ACTION WHERE ACTION_TYPE = 1)",
                        "    <> (SELECT COALESCE(SUM(CNT), 0) FROM VISIT_HOUR_COUNTS)"},
                       {});
    };
    step.Apply = [](const TSqlRunner &ASql) {
        TOverviewCounts::RebuildVisitHours(ASql);
    };
    return step;
}

// The clients' usable-until, set once from the purchases. Done when some client has one, or
// nobody bought anything; a purchase made by another desk meanwhile is covered all the same.
TStep UsableUntil()
{
    TStep step;
    step.Version = 9;
    step.Stage = TStage::Data;
    step.Name = QStringLiteral("сроки доступных услуг клиентов");
    step.IsDone = [](const TSqlRunner &ASql) {
        return !Exists(ASql,
                       {"SELECT FIRST 1 1 FROM CLIENT_SERVICE",
                        " WHERE NOT EXISTS (SELECT 1 FROM CLIENTS WHERE USABLE_UNTIL IS NOT NULL)"},
                       {});
    };
    step.Apply = [](const TSqlRunner &ASql) {
        TOverviewCounts::RebuildUsableUntil(ASql);
    };
    return step;
}

QList<TStep> MakeSteps()
{
    return {
        // Version 2: the clients list's visit figures, the packet link, entitlement ends.
        Column(2, "CLIENTS", "LAST_VISIT_TIME"),
        Column(2, "CLIENTS", "LAST_VISIT_CREATED"),
        Column(2, "CLIENTS", "OPEN_VISITS"),
        Column(2, "CLIENT_SERVICE", "ID_PACKET_PURCHASE"),
        Column(2, "USERS", "LAST_LOGIN"),
        Table(2, "SERVICE_USE_COUNTS"),
        Index(2, "IDX_CLIENTS_NAME"),
        Index(2, "IDX_ROOMS_NAME"),
        Index(2, "IDX_SERVICES_NAME"),
        Index(2, "IDX_PACKETS_NAME"),
        Index(2, "IDX_PACKET_SERVICES_PACKET"),
        Index(2, "IDX_CLIENT_SERVICE_CLIENT"),
        Index(2, "IDX_CLIENT_SERVICE_PACKET"),
        Index(2, "IDX_CLIENT_ACTION_CLIENT"),
        Index(2, "IDX_CLIENT_ACTION_CLIENT_DESC"),
        Index(2, "IDX_CLIENT_ACTION_OPEN"),
        Index(2, "IDX_CLIENT_ACTION_IN_TIME"),
        Index(2, "IDX_CAS_ACTION"),
        Index(2, "IDX_CAS_SERVICE"),
        Index(2, "IDX_PAYMENTS_CLIENT"),
        Index(2, "IDX_PAYMENTS_TIME"),
        Index(2, "IDX_USERS_LOGIN"),
        Index(2, "IDX_SERVICE_USE_COUNTS_DATE"),
        Trigger(2, "CLIENT_SERVICE_BI_STOP"),
        Trigger(2, "CLIENT_ACTION_AI_VISIT"),
        Trigger(2, "CLIENT_ACTION_AUD_VISIT"),
        Trigger(2, "CLIENT_ACTION_AIUD_USE"),
        Trigger(2, "CLIENT_ACTION_SERVICE_AIUD_USE"),
        DataStep(2, QStringLiteral("последние визиты клиентов"),
                 {"SELECT FIRST 1 C.ID FROM CLIENTS C", VisitFiguresDiffer},
                 {"UPDATE CLIENTS C SET", " LAST_VISIT_TIME = " + LastVisitTime + ",",
                  " LAST_VISIT_CREATED = " + LastVisitCreated + ",", " OPEN_VISITS = " + OpenVisits,
                  VisitFiguresDiffer}),
        // The uses of each service per check-in day, counted once from the visits so far.
        DataStep(2, QStringLiteral("число посещений услуг по дням"),
                 {"SELECT FIRST 1 1 FROM CLIENT_ACTION_SERVICE",
                  " WHERE NOT EXISTS (SELECT 1 FROM SERVICE_USE_COUNTS)"},
                 {"INSERT INTO SERVICE_USE_COUNTS (USE_DATE, ID_SERVICE, CNT)",
                  "SELECT CAST(A.IN_TIME AS DATE), S.ID_SERVICE, COUNT(*)",
                  "  FROM CLIENT_ACTION_SERVICE S JOIN CLIENT_ACTION A ON A.ID = S.ID_ACTION",
                  " WHERE A.ACTION_TYPE = 1", " GROUP BY 1, 2"}),
        DataStep(2, QStringLiteral("услуги купленных пакетов"),
                 {"SELECT FIRST 1 S.ID FROM CLIENT_SERVICE S", UnlinkedPacketService},
                 {"UPDATE CLIENT_SERVICE S SET S.ID_PACKET_PURCHASE = " + PacketPurchaseOf,
                  UnlinkedPacketService}),
        DataStep(2, QStringLiteral("покупки на минуты и часы"),
                 {"SELECT FIRST 1 S.ID FROM CLIENT_SERVICE S", SessionEnd},
                 {"UPDATE CLIENT_SERVICE S SET S.STOP_TIME = NULL", SessionEnd}),
        DataStep(2, QStringLiteral("сроки и посещения услуг пакетов"),
                 {"SELECT FIRST 1 S.ID FROM CLIENT_SERVICE S", PacketTermsDiffer},
                 {"UPDATE CLIENT_SERVICE S SET S.STOP_TIME = " + PacketEnd + ",",
                  " S.COUNT_INIT = COALESCE(" + CatalogueUses + ", S.COUNT_INIT)",
                  PacketTermsDiffer}),
        // Version 3: the open visits found by their missing exit time, and who is inside the
        // rooms now, kept by triggers and filled once from the open visits.
        Index(3, "IDX_CLIENT_ACTION_OUT_TIME"),
        Table(3, "ROOM_PRESENCE"),
        Index(3, "IDX_ROOM_PRESENCE_ACTION"),
        Index(3, "IDX_ROOM_PRESENCE_SERVICE"),
        Trigger(3, "CLIENT_ACTION_AIUD_PRESENCE"),
        Trigger(3, "CAS_AIUD_PRESENCE"),
        DataStep(3, QStringLiteral("кто сейчас в залах"), {"SELECT FIRST 1 S.ID", MissingPresence},
                 {"INSERT INTO ROOM_PRESENCE (ID_ACTION_SERVICE, ID_ACTION, ID_CLIENT, ID_ROOM)",
                  "SELECT S.ID, A.ID, A.ID_CLIENT, S.ID_ROOM", MissingPresence}),
        // Version 4: the journal of actions, whose rows the database refuses to change.
        Table(4, "ACTION_LOG"),
        Index(4, "IDX_ACTION_LOG_TIME"),
        Index(4, "IDX_ACTION_LOG_CLIENT"),
        Index(4, "IDX_ACTION_LOG_USER"),
        Exception(4, "E_ACTION_LOG_READ_ONLY"),
        Trigger(4, "ACTION_LOG_BUD_REFUSE"),
        // Version 5: who is inside the club, one row per open visit with its client's name and
        // balance, and the service of each room presence row, so that the list of who is inside
        // reads neither visits nor clients.
        Column(5, "ROOM_PRESENCE", "ID_SERVICE"),
        Table(5, "CLUB_PRESENCE"),
        Index(5, "IDX_CLUB_PRESENCE_ACTION"),
        Index(5, "IDX_CLUB_PRESENCE_CLIENT"),
        Trigger(5, "CLIENT_ACTION_AIUD_PRESENCE"),
        Trigger(5, "CAS_AIUD_PRESENCE"),
        Trigger(5, "CLIENT_ACTION_AIUD_INSIDE"),
        Trigger(5, "CLIENTS_AU_INSIDE"),
        DataStep(
            5, QStringLiteral("услуги посетителей залов"),
            {"SELECT FIRST 1 P.ID_ACTION_SERVICE FROM ROOM_PRESENCE P", PresenceWithoutService},
            {"UPDATE ROOM_PRESENCE P SET P.ID_SERVICE = " + PresenceService,
             PresenceWithoutService}),
        DataStep(5, QStringLiteral("кто сейчас в клубе"),
                 {"SELECT FIRST 1 A.ID", MissingClubPresence},
                 {"INSERT INTO CLUB_PRESENCE (ID_ACTION, ID_CLIENT, IN_TIME, LAST_NAME,",
                  " FIRST_NAME, MIDDLE_NAME, SUMMA)",
                  "SELECT A.ID, A.ID_CLIENT, A.IN_TIME, C.LAST_NAME, C.FIRST_NAME,",
                  " C.MIDDLE_NAME, C.SUMMA", MissingClubPresence}),
        // Version 6: the failed logins in a row, kept across starts.
        Table(6, "LOGIN_FAILURES"),
        // Version 7: freezes of memberships, reversals of payments and returns of purchases.
        Column(7, "CLIENT_SERVICE", "RETURN_TIME"),
        Column(7, "CLIENT_SERVICE", "RETURN_BY"),
        Column(7, "CLIENT_SERVICE", "RETURN_SUMMA"),
        Column(7, "CLIENT_SERVICE", "RETURN_REASON"),
        Column(7, "PAYMENTS", "ID_REVERSED"),
        Index(7, "IDX_PAYMENTS_REVERSED"),
        Table(7, "CLIENT_FREEZES"),
        Index(7, "IDX_CLIENT_FREEZES_CLIENT"),
        Table(7, "CLIENT_FREEZE_SERVICE"),
        Index(7, "IDX_CLIENT_FREEZE_SERVICE"),
        Index(7, "IDX_CLIENT_FREEZE_SERVICE_ROW"),
        // Version 8: the clients' photos.
        Table(8, "CLIENT_PHOTOS"),
        // Version 9: the overview reads periods through indices and counters: the clients who
        // joined, birthdays, sales, returns and ends of entitlements, and check-ins per hour.
        Index(9, "IDX_CLIENTS_CREATED"),
        Index(9, "IDX_CLIENTS_BIRTHDAY_KEY"),
        Index(9, "IDX_CLIENT_SERVICE_CREATED"),
        Index(9, "IDX_CLIENT_SERVICE_RETURN_TIME"),
        Index(9, "IDX_CLIENT_SERVICE_STOP_TIME"),
        Table(9, "VISIT_HOUR_COUNTS"),
        Index(9, "IDX_VISIT_HOUR_COUNTS_DATE"),
        Trigger(9, "CLIENT_ACTION_AIUD_HOURS"),
        Column(9, "CLIENTS", "USABLE_UNTIL"),
        Index(9, "IDX_CLIENTS_USABLE_UNTIL"),
        Table(9, "USABLE_END_COUNTS"),
        Index(9, "IDX_USABLE_END_COUNTS_DATE"),
        Procedure(9, "CLIENT_USABLE_UNTIL_SET"),
        Trigger(9, "CLIENT_SERVICE_AIUD_USABLE"),
        Trigger(9, "SERVICES_AU_USABLE"),
        Trigger(9, "CLIENTS_AIUD_USABLE"),
        VisitHourCounts(),
        UsableUntil(),
    };
}

} // namespace

const QList<TStep> &Steps()
{
    static const QList<TStep> steps = MakeSteps();
    return steps;
}

QString SchemaStatement(const QString &AKind, const QString &AName)
{
    static const QStringList statements = TDatabaseCreator::SplitScript(Schema());
    static const QStringList modifiers{"UNIQUE", "ASC", "ASCENDING", "DESC", "DESCENDING"};
    for (const QString &statement : statements) {
        const QStringList words
            = statement.simplified().replace(QChar('('), QLatin1String(" (")).split(QChar(' '));
        qsizetype i = 1;
        if (words.isEmpty() || words.at(0).toUpper() != QLatin1String("CREATE"))
            continue;
        while (i < words.size() && modifiers.contains(words.at(i).toUpper()))
            ++i;
        if (i + 1 < words.size() && words.at(i).toUpper() == Upper(AKind)
            && words.at(i + 1).toUpper() == Upper(AName))
            return statement;
    }
    return QString();
}

int Migrate(const TSqlRunner &ASql, int AFromVersion, int ALastTransaction)
{
    if (AFromVersion < 1 || AFromVersion >= CurrentVersion)
        return AFromVersion;
    int committed = 0;
    auto limitReached = [&] {
        return ALastTransaction >= 0 && committed >= ALastTransaction;
    };
    for (const TStage stage : {TStage::Structure, TStage::Data}) {
        if (limitReached())
            return AFromVersion;
        ASql.TransactionOrThrow([&] {
            for (const TStep &step : Steps()) {
                if (step.Version <= AFromVersion || step.Stage != stage)
                    continue;
                try {
                    if (!step.IsDone(ASql))
                        step.Apply(ASql);
                } catch (const std::exception &error) {
                    throw TDbError(QStringLiteral("Не удалось обновить базу данных до версии "
                                                  "%1 (%2):\n%3")
                                       .arg(step.Version)
                                       .arg(step.Name, ExceptionText(error)));
                }
            }
        });
        ++committed;
    }
    if (limitReached())
        return AFromVersion;
    ASql.TransactionOrThrow([&] {
        const TSqlParams params{{"name_", QStringLiteral("DB_VERSION")},
                                {"val_", QString::number(CurrentVersion)}};
        if (ASql.Exec({"UPDATE OPTIONS SET \"VAL\" = :val_ WHERE \"NAME\" = :name_"}, params) == 0)
            ASql.Exec({"INSERT INTO OPTIONS (\"NAME\", \"VAL\") VALUES (:name_, :val_)"}, params);
    });
    return CurrentVersion;
}

} // namespace TSchemaMigration
