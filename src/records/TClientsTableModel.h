#pragma once

#include "TClientListRow.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QFont>

#include <vector>

struct TClient;

// The rows of the clients list: one compact row per client, filled in one pass, with the texts,
// colours and fonts worked out only for what the grid draws.
class TClientsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn {
        ColId,
        ColName,
        ColGender,
        ColAge,
        ColIsActive,
        ColStatusStr,
        ColSumma,
        ColLastEntryTime, // hidden
        ColLastEntryTimeStr,
        ColStatus, // hidden
        ColumnCount
    };
    // The raw value of a cell, for sorting and grouping.
    static constexpr int SortRole = Qt::UserRole;

    explicit TClientsTableModel(QObject *AParent = nullptr);

    // Replaces all rows; ages are counted up to AToday. The rows shown are narrowed by
    // ASearchText as SetSearchText does.
    void SetRows(TClientListRows ARows, const QDate &AToday, const QString &ASearchText = {});
    // The rows loaded, shown or not, in their loaded order.
    const TClientListRows &Rows() const { return FRows; }
    // Shows only the loaded rows whose full name, phone or client number contains ASearchText
    // in any letter case; all of them when it is empty. The database is not asked again.
    void SetSearchText(const QString &ASearchText);
    bool IsNarrowed() const { return FNarrowed; }
    // The loaded row shown at ARow.
    const TClientListRow &Row(int ARow) const { return FRows.at(LoadedRow(ARow)); }
    // The position among the loaded rows of the row shown at ARow, and back (-1 when hidden).
    int LoadedRow(int ARow) const { return FNarrowed ? FShown.at(ARow) : ARow; }
    int ShownRow(int ALoadedRow) const;
    // The row shown for the client, or -1.
    int FindRow(int AClientId) const;
    // The client's position among the loaded rows, shown or not, or -1.
    int FindLoadedRow(int AClientId) const;
    // Takes the name, birthday, gender and activity of AClient into the row shown at ARow.
    void UpdateRow(int ARow, const TClient &AClient);
    // The same for the client's loaded row, whether the search text shows it or not.
    void UpdateClient(const TClient &AClient);

    // Whole years completed since ABirthday on AToday, as a person counts them; -1 without a
    // birthday (empty or the stored 1 January 1900) or for a date still to come.
    static int Age(const QDate &ABirthday, const QDate &AToday);
    static QString GenderText(int AGender);
    static QString StatusText(int AStatus);
    // The system's short date and long time; no time at exactly midnight; "---" when none.
    static QString LastEntryText(const QDateTime &ATime);
    // A plain number with two decimals and the decimal comma: "2499,50".
    static QString SummaText(const TMoney &ASumma);

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    QVariant DisplayValue(const TClientListRow &ARow, int AColumn) const;
    QVariant SortValue(const TClientListRow &ARow, int AColumn) const;
    // The value a workbook takes: the amount, the moment, the flag rather than their texts.
    QVariant CellValue(const TClientListRow &ARow, int AColumn) const;

    void UpdateLoadedRow(int ALoadedRow, const TClient &AClient);
    void BuildSearchKeys();
    std::vector<int> Matching(const QString &ANeedle) const;

    TClientListRows FRows;
    // The texts searched, one per loaded row, in case-folded form; made at the first search.
    std::vector<QString> FSearchKeys;
    QString FSearchText;     // case-folded
    std::vector<int> FShown; // the loaded rows shown, while narrowed
    bool FNarrowed = false;
    QDate FToday;
    QFont FBoldFont;
    QFont FItalicFont;
};
