/*
 * Table model for the clients list that keeps every loaded row in FRows and can narrow the visible
 * rows to those matching a search text without asking the database again. While narrowed, FShown
 * holds loaded-row indexes in ascending order, and view rows map through it; LoadedRow and
 * ShownRow translate between the two numberings. Search keys are built at the first non-empty
 * search and kept in step with FRows by UpdateLoadedRow. data sends each role to display, sort or
 * export values, and adds check state, alignment, colour and font derived from activity and visit
 * status.
 */
#include "TClientsTableModel.h"

#include "TDisplayFormat.h"
#include "TGridExport.h"
#include "TRecords.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

#include <algorithm>

namespace {

// What the operator's text is looked for in: the full name, the phone and the client's number,
// on lines of their own so that no match runs from one into the next.
QString SearchKey(const TClientListRow &ARow)
{
    // The newline separators stop a needle that spans the end of one field and the start of the
    // next from matching. Case folding here and on the needle makes the search ignore letter case.
    return (ARow.FullName + QChar('\n') + ARow.Phone + QChar('\n') + QString::number(ARow.Id))
        .toCaseFolded();
}

} // namespace

TClientsTableModel::TClientsTableModel(QObject *AParent)
    : QAbstractTableModel(AParent)
{
    // Both fonts are made once and returned for each cell in the font role.
    FBoldFont.setBold(true);
    FItalicFont.setItalic(true);
}

void TClientsTableModel::SetRows(TClientListRows ARows, const QDate &AToday,
                                 const QString &ASearchText)
{
    beginResetModel();
    FRows = std::move(ARows);
    FToday = AToday;
    // The old keys describe the old rows, so they are dropped. They are rebuilt only if a search
    // text is given.
    FSearchKeys.clear();
    FSearchText = ASearchText.toCaseFolded();
    // Cleared before Matching, so the new rows are scanned in full rather than through the stale
    // FShown.
    FNarrowed = false;
    FShown.clear();
    if (!FSearchText.isEmpty()) {
        BuildSearchKeys();
        FShown = Matching(FSearchText);
        FNarrowed = true;
    }
    endResetModel();
}

void TClientsTableModel::BuildSearchKeys()
{
    // This does nothing once keys exist, so calling it before every search costs nothing after the
    // first. An empty FRows leaves the keys empty.
    if (!FSearchKeys.empty() || FRows.isEmpty())
        return;
    FSearchKeys.reserve(FRows.size());
    for (const TClientListRow &row : std::as_const(FRows))
        FSearchKeys.push_back(SearchKey(row));
}

std::vector<int> TClientsTableModel::Matching(const QString &ANeedle) const
{
    std::vector<int> rows;
    const auto take = [&](int ARow) {
        if (FSearchKeys.at(ARow).contains(ANeedle))
            rows.push_back(ARow);
    };
    // A longer text can only match rows that the shorter one matched.
    if (FNarrowed && !FSearchText.isEmpty() && ANeedle.contains(FSearchText)
        && FSearchKeys.size() == size_t(FRows.size())) {
        // FShown and the full scan both run in ascending order, so the result stays sorted, which
        // ShownRow relies on.
        for (const int row : FShown)
            take(row);
    } else {
        for (int row = 0; row < int(FSearchKeys.size()); ++row)
            take(row);
    }
    return rows;
}

void TClientsTableModel::SetSearchText(const QString &ASearchText)
{
    const QString needle = ASearchText.toCaseFolded();
    // The same folded text causes no reset, so the view keeps its selection and scroll position.
    if (needle == FSearchText)
        return;
    std::vector<int> shown;
    if (!needle.isEmpty()) {
        BuildSearchKeys();
        // Matching runs before FSearchText and FShown are replaced, because its shortcut reads the
        // previous search.
        shown = Matching(needle);
    }
    beginResetModel();
    FSearchText = needle;
    // An empty text shows every loaded row again.
    FNarrowed = !needle.isEmpty();
    FShown = std::move(shown);
    endResetModel();
}

int TClientsTableModel::ShownRow(int ALoadedRow) const
{
    if (ALoadedRow < 0 || ALoadedRow >= FRows.size())
        return -1;
    if (!FNarrowed)
        return ALoadedRow;
    // A binary search, valid because FShown is ascending. With FShown {2, 5, 9}, loaded row 5
    // gives 1 and loaded row 6 gives -1.
    const auto it = std::lower_bound(FShown.begin(), FShown.end(), ALoadedRow);
    return it != FShown.end() && *it == ALoadedRow ? int(it - FShown.begin()) : -1;
}

int TClientsTableModel::FindRow(int AClientId) const
{
    const int loaded = FindLoadedRow(AClientId);
    return loaded < 0 ? -1 : ShownRow(loaded);
}

int TClientsTableModel::FindLoadedRow(int AClientId) const
{
    // A linear scan that returns the first row with that id.
    for (int i = 0; i < FRows.size(); ++i) {
        if (FRows.at(i).Id == AClientId)
            return i;
    }
    return -1;
}

void TClientsTableModel::UpdateRow(int ARow, const TClient &AClient)
{
    // ARow counts shown rows. An index outside them is ignored.
    if (ARow < 0 || ARow >= rowCount())
        return;
    UpdateLoadedRow(LoadedRow(ARow), AClient);
}

void TClientsTableModel::UpdateClient(const TClient &AClient)
{
    const int loaded = FindLoadedRow(AClient.Id);
    if (loaded >= 0)
        UpdateLoadedRow(loaded, AClient);
}

void TClientsTableModel::UpdateLoadedRow(int ALoadedRow, const TClient &AClient)
{
    const int loaded = ALoadedRow;
    TClientListRow &row = FRows[loaded];
    row.FullName = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName);
    row.Phone = AClient.Phone;
    // The key is refreshed only when keys exist, so a later search sees the new name and phone.
    // The row's place in FShown is not recomputed here.
    if (!FSearchKeys.empty())
        FSearchKeys[loaded] = SearchKey(row);
    row.Bithday = AClient.Bithday;
    row.Gender = AClient.Gender;
    row.IsActive = AClient.IsActive;
    // A hidden row emits nothing. A shown row is announced across all its columns, since name,
    // age, gender and activity may all have changed.
    const int shown = ShownRow(loaded);
    if (shown >= 0)
        emit dataChanged(index(shown, 0), index(shown, ColumnCount - 1));
}

int TClientsTableModel::Age(const QDate &ABirthday, const QDate &AToday)
{
    // A birthday on or before 1 January 1900 counts as none.
    if (!ABirthday.isValid() || ABirthday <= QDate(1900, 1, 1) || !AToday.isValid()
        || ABirthday > AToday)
        return -1;
    int years = AToday.year() - ABirthday.year();
    // One year comes off while this year's birthday is not yet reached. Birth and today 24
    // calendar years apart, with today's day still before the birth month and day, give 23.
    if (AToday.month() < ABirthday.month()
        || (AToday.month() == ABirthday.month() && AToday.day() < ABirthday.day()))
        --years;
    return years;
}

QString TClientsTableModel::GenderText(int AGender)
{
    switch (AGender) {
    case TGender::Male:
        return QStringLiteral("М");
    case TGender::Female:
        return QStringLiteral("Ж");
    default:
        return {};
    }
}

QString TClientsTableModel::StatusText(int AStatus)
{
    switch (AStatus) {
    case TClientListRow::StatusInside:
        return QStringLiteral("сейчас");
    case TClientListRow::StatusNeverVisited:
        return QStringLiteral("не посещал");
    default:
        return QStringLiteral("-");
    }
}

QString TClientsTableModel::LastEntryText(const QDateTime &ATime)
{
    if (!ATime.isValid())
        return QStringLiteral("---");
    const QLocale locale;
    const QString date = locale.toString(ATime.date(), QLocale::ShortFormat);
    // A moment at exactly midnight is shown as a date alone.
    if (ATime.time() == QTime(0, 0))
        return date;
    // The long time format without its time zone.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Every 't' (the zone token) is removed from the format, and trimming drops the space it
    // leaves behind.
    format.remove(QChar('t'));
    return date + QChar(' ') + locale.toString(ATime.time(), format.trimmed());
}

QString TClientsTableModel::SummaText(const TMoney &ASumma)
{
    return TDisplayFormat::Money(ASumma);
}

int TClientsTableModel::rowCount(const QModelIndex &AParent) const
{
    if (AParent.isValid())
        return 0;
    // While narrowed, the row count is the number of matches, which can be zero even though rows
    // are loaded.
    return FNarrowed ? int(FShown.size()) : int(FRows.size());
}

int TClientsTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TClientsTableModel::DisplayValue(const TClientListRow &ARow, int AColumn) const
{
    switch (AColumn) {
    case ColId:
        return ARow.Id;
    case ColName:
        return ARow.FullName;
    case ColGender:
        return GenderText(ARow.Gender);
    case ColAge: {
        const int age = Age(ARow.Bithday, FToday);
        return age < 0 ? QVariant() : QVariant(age);
    }
    case ColStatusStr:
        return StatusText(ARow.Status);
    case ColSumma:
        return SummaText(ARow.Summa);
    case ColLastEntryTime:
        return ARow.LastEntryTime;
    case ColLastEntryTimeStr:
        return LastEntryText(ARow.LastEntryTime);
    case ColStatus:
        return ARow.Status;
    default:
        return {};
    }
}

QVariant TClientsTableModel::SortValue(const TClientListRow &ARow, int AColumn) const
{
    switch (AColumn) {
    // The active column has no display text; the grid shows it through the check state, so it
    // sorts by the flag.
    case ColIsActive:
        return ARow.IsActive;
    case ColSumma:
        return ARow.Summa.Kopecks();
    case ColLastEntryTimeStr:
        // The formatted column sorts by the moment itself rather than its text.
        return ARow.LastEntryTime;
    default:
        return DisplayValue(ARow, AColumn);
    }
}

QVariant TClientsTableModel::CellValue(const TClientListRow &ARow, int AColumn) const
{
    switch (AColumn) {
    case ColIsActive:
        return ARow.IsActive;
    case ColSumma:
        return QVariant::fromValue(ARow.Summa);
    case ColLastEntryTime:
    case ColLastEntryTimeStr:
        // A client who never came leaves the cell empty.
        return ARow.LastEntryTime;
    default:
        return DisplayValue(ARow, AColumn);
    }
}

QVariant TClientsTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    // Invalid indexes and indexes with a parent get nothing, since the table is flat.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TClientListRow &row = Row(AIndex.row());
    const int column = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
        return DisplayValue(row, column);
    case SortRole:
        return SortValue(row, column);
    case TGridExport::CellValueRole:
        return CellValue(row, column);
    case Qt::CheckStateRole:
        // Only the active column carries a check box.
        if (column == ColIsActive)
            return row.IsActive ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column == ColId || column == ColAge || column == ColSumma)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (column == ColGender)
            return QVariant(Qt::AlignCenter);
        return {};
    case Qt::ForegroundRole:
        // Inactive rows turn grey first, whatever their visit status.
        if (!row.IsActive)
            return QBrush(QColor(128, 128, 128));
        if (row.Status == TClientListRow::StatusInside)
            return QBrush(QColor(0, 128, 0));
        if (row.Status == TClientListRow::StatusNeverVisited)
            return QBrush(QColor(255, 0, 0));
        return QBrush(QColor(0, 0, 0));
    case Qt::FontRole:
        // Inactive rows keep the view's font. Active rows are bold while the client is inside and
        // italic otherwise.
        if (!row.IsActive)
            return {};
        return row.Status == TClientListRow::StatusInside ? FBoldFont : FItalicFont;
    default:
        return {};
    }
}

QVariant TClientsTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    switch (ASection) {
    case ColId:
        return QStringLiteral("ID");
    case ColName:
        return QStringLiteral("ФИО");
    case ColGender:
        return QStringLiteral("Пол");
    case ColAge:
        return QStringLiteral("Возраст");
    case ColIsActive:
        return QStringLiteral("Активен");
    case ColStatusStr:
    // The hidden columns share the captions of their visible counterparts.
    case ColStatus:
        return QStringLiteral("Состояние");
    case ColSumma:
        return QStringLiteral("Баланс");
    case ColLastEntryTime:
    case ColLastEntryTimeStr:
        return QStringLiteral("Послед. посещ.");
    default:
        return {};
    }
}
