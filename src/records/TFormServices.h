#pragma once

#include "TListModel.h"
#include "TListWindow.h"
#include "TRecords.h"

class TDModule;
class TFormService;

// One row of the services list: the service and the name of its room (empty for none).
struct TServiceListRow
{
    TService Service;
    QString RoomName;
};

// The services list, an MDI child: every service not deleted, active or not.
class TFormServices : public TListWindow
{
    Q_OBJECT

public:
    enum TColumn {
        ColId,
        ColName,
        ColPrice,
        ColIsActive,
        ColCountInit,
        ColStartDate,
        ColStartTime,
        ColPeriod,
        ColPeriodType,
        ColStopDate,
        ColStopTime,
        ColRoom,
        ColVolume,
        ColComments
    };

    TFormServices(TDModule &ADModule, TMessageService &AMessages, TFormService &AFormService,
                  QWidget *AParent = nullptr);

    void RefreshTable() override;
    TListModel<TServiceListRow> *Model() const { return FModel; }

    // A price as money is shown everywhere: "1 234,50".
    static QString PriceText(TMoney APrice);

protected:
    TWriteFailure DeleteItem(int AId) override;
    // Edits the service and rewrites its whole row.
    void EditItem(int AId) override;

private:
    QList<TServiceListRow> ReadRows();

    TDModule &FDModule;
    TFormService &FFormService;
    TListModel<TServiceListRow> *FModel = nullptr;
};
