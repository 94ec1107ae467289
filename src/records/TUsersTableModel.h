#pragma once

#include "TRecordTableModel.h"
#include "TRecords.h"

#include <functional>

// The rows of the users list: every operator not deleted, inactive ones in grey. The last
// column offers "Удалить" for every operator but the logged-in one.
class TUsersTableModel : public TRecordTableModel<TUser>
{
public:
    enum TColumn {
        ColId,
        ColName,
        ColIsActive,
        ColRoleName,
        ColLogin,
        ColLastLogin,
        ColRole, // hidden
        ColAction,
        ColumnCount
    };
    static constexpr int NameLength = 30;

    // ARoleName gives the name of a role code.
    explicit TUsersTableModel(std::function<QString(int)> ARoleName, QObject *AParent = nullptr);

    // Takes AUser's name, activity, login and role into row ARow; the rest stays.
    void UpdateRow(int ARow, const TUser &AUser);
    // True when the row offers deletion (it is not the logged-in operator's).
    bool CanDelete(int ARow) const;
    // The name as the list shows it: joined, trimmed, cut to NameLength.
    QString NameText(int ARow) const;

protected:
    QVariant CellData(const TUser &AUser, int AColumn, int ARole) const override;

private:
    std::function<QString(int)> FRoleName;
};
