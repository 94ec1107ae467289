#include "TClientsTableModel.h"

#include "TDisplayFormat.h"
#include "TRecords.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

TClientsTableModel::TClientsTableModel(QObject *AParent)
    : QAbstractTableModel(AParent)
{
    FBoldFont.setBold(true);
    FItalicFont.setItalic(true);
}

void TClientsTableModel::SetRows(TClientListRows ARows, const QDate &AToday)
{
    beginResetModel();
    FRows = std::move(ARows);
    FToday = AToday;
    endResetModel();
}

int TClientsTableModel::FindRow(int AClientId) const
{
    for (int i = 0; i < FRows.size(); ++i) {
        if (FRows.at(i).Id == AClientId)
            return i;
    }
    return -1;
}

void TClientsTableModel::UpdateRow(int ARow, const TClient &AClient)
{
    if (ARow < 0 || ARow >= FRows.size())
        return;
    TClientListRow &row = FRows[ARow];
    row.Name = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName)
                   .left(TClientListRow::NameLength);
    row.Bithday = AClient.Bithday;
    row.Gender = AClient.Gender;
    row.IsActive = AClient.IsActive;
    emit dataChanged(index(ARow, 0), index(ARow, ColumnCount - 1));
}

int TClientsTableModel::Age(const QDate &ABirthday, const QDate &AToday)
{
    if (!ABirthday.isValid() || ABirthday <= QDate(1900, 1, 1) || !AToday.isValid()
        || ABirthday > AToday)
        return -1;
    int years = AToday.year() - ABirthday.year();
    if (AToday.month() < ABirthday.month()
        || (AToday.month() == ABirthday.month() && AToday.day() < ABirthday.day()))
        --years;
    return years;
}

QString TClientsTableModel::GenderText(int AGender)
{
    switch (AGender) {
    case 1:
        return QStringLiteral("М");
    case 2:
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
    if (ATime.time() == QTime(0, 0))
        return date;
    // The long time format without its time zone.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QChar('t'));
    return date + QChar(' ') + locale.toString(ATime.time(), format.trimmed());
}

QString TClientsTableModel::SummaText(const TMoney &ASumma)
{
    return TDisplayFormat::MoneyNumber(ASumma);
}

int TClientsTableModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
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
        return ARow.Name;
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
    case ColIsActive:
        return ARow.IsActive;
    case ColSumma:
        return ARow.Summa.Kopecks();
    case ColLastEntryTimeStr:
        return ARow.LastEntryTime;
    default:
        return DisplayValue(ARow, AColumn);
    }
}

QVariant TClientsTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TClientListRow &row = FRows.at(AIndex.row());
    const int column = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
        return DisplayValue(row, column);
    case SortRole:
        return SortValue(row, column);
    case Qt::CheckStateRole:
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
        if (!row.IsActive)
            return QBrush(QColor(128, 128, 128));
        if (row.Status == TClientListRow::StatusInside)
            return QBrush(QColor(0, 128, 0));
        if (row.Status == TClientListRow::StatusNeverVisited)
            return QBrush(QColor(255, 0, 0));
        return QBrush(QColor(0, 0, 0));
    case Qt::FontRole:
        if (!row.IsActive)
            return {};
        return row.Status == TClientListRow::StatusInside ? FBoldFont : FItalicFont;
    default:
        return {};
    }
}

QVariant TClientsTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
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
