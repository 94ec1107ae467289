/*
 * Shows the rooms and how many clients are inside each one now. The model is built from a column
 * table: each entry gives a header, a kind and a width, plus a function that reads the cell from a
 * TRoom. The last function gives each row's key, which FindRow and UpdateRow use. Editing opens
 * the shared TFormRoom and then rewrites only the edited row.
 */
#include "TFormRooms.h"

#include "TDModule.h"
#include "TFormRoom.h"
#include "TListTexts.h"

TFormRooms::TFormRooms(TDModule &ADModule, TMessageService &AMessages, TFormRoom &AFormRoom,
                       QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , FDModule(ADModule)
    , FFormRoom(AFormRoom)
{
    setWindowTitle(tr("Спортивные залы и объекты"));
    resize(822, 561);
    // The entries follow the order of TColumn, from ColId first to ColComments last.
    FModel = new TListModel<TRoom>(
        {{{tr("ID"), TListColumn::Number, 60},
          [](const TRoom &R) {
              return QVariant(R.Id);
          }},
         {{tr("Название"), TListColumn::Text, 220},
          [](const TRoom &R) {
              return QVariant(TListTexts::Name(R.Name));
          }},
         {{tr("Вместимость"), TListColumn::Number, 100},
          [](const TRoom &R) {
              return QVariant(R.Volume);
          }},
         {{tr("Занято сейчас"), TListColumn::Number, 100},
          [](const TRoom &R) {
              return QVariant(R.VolumeNow);
          }},
         {{tr("Активен"), TListColumn::Check, 62},
          [](const TRoom &R) {
              return QVariant(R.IsActive);
          }},
         {{tr("Описание"), TListColumn::Comment, 0},
          [](const TRoom &R) {
              return QVariant(TListTexts::Comments(R.Comments));
          }}},
        [](const TRoom &R) { return R.Id; }, this);
    UseStandardForm(FModel);
    SetDeleteEnabled(true);
    SetEditEnabled(true);
}

void TFormRooms::RefreshTable()
{
    Reload(FModel, [this] { return FDModule.GetRoomListWithVolumeNow(false); });
}

TWriteFailure TFormRooms::DeleteItem(int AId)
{
    return FDModule.DeleteRoomById(AId) ? TWriteFailure() : FDModule.LastWriteFailure();
}

void TFormRooms::EditItem(int AId)
{
    // When the dialog was closed without a save, the row stays as it was.
    if (!FFormRoom.Execute(AId))
        return;
    // The room is read again because the dialog's copy is not in this model. If no room is found,
    // or the room has no row in the list, nothing changes.
    TRoom room = FDModule.GetRoomById(AId);
    const int row = FModel->FindRow(room.Id);
    if (room.Id == 0 || row < 0)
        return;
    // GetRoomById does not give the occupancy used here, so the count from the last reload is
    // carried over into the new row.
    room.VolumeNow = FModel->Row(row).VolumeNow;
    FModel->UpdateRow(room);
}
