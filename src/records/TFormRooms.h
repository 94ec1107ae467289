#pragma once

#include "TListModel.h"
#include "TListWindow.h"
#include "TRecords.h"

class TDModule;
class TFormRoom;

// The rooms list, an MDI child: every room not deleted, with how many clients are inside it now.
class TFormRooms : public TListWindow
{
    Q_OBJECT

public:
    enum TColumn { ColId, ColName, ColVolume, ColVolumeNow, ColIsActive, ColComments };

    TFormRooms(TDModule &ADModule, TMessageService &AMessages, TFormRoom &AFormRoom,
               QWidget *AParent = nullptr);

    void RefreshTable() override;
    TListModel<TRoom> *Model() const { return FModel; }

protected:
    TWriteFailure DeleteItem(int AId) override;
    // Edits the room and rewrites its row; the occupancy shown stays as it was counted.
    void EditItem(int AId) override;

private:
    TDModule &FDModule;
    TFormRoom &FFormRoom;
    TListModel<TRoom> *FModel = nullptr;
};
