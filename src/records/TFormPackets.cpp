/*
 * Shows the packets as a tree, with each packet's services as child rows. Edit and delete act on
 * the packet that a row belongs to. Editing opens the shared TFormPacket dialog and reloads the
 * whole tree after a save. Deleting goes through the data module and returns its write failure.
 */
#include "TFormPackets.h"

#include "TDModule.h"
#include "TFormPacket.h"
#include "TGridView.h"
#include "TPacketTreeModel.h"

TFormPackets::TFormPackets(TDModule &ADModule, TMessageService &AMessages, TFormPacket &AFormPacket,
                           QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , FDModule(ADModule)
    , FFormPacket(AFormPacket)
    , FModel(new TPacketTreeModel(this))
{
    setWindowTitle(tr("Список пакетов услуг"));
    resize(940, 561);
    // One width for each model column; the Id column is hidden right after.
    UseStandardForm(FModel, {40, 300, 100, 100, 100, 100});
    TGridView *tree = Grid();
    tree->setRootIsDecorated(true);
    tree->setColumnHidden(TPacketTreeModel::ColId, true);
    SetDeleteEnabled(true);
    SetEditEnabled(true);
}

void TFormPackets::RefreshTable()
{
    Reload(FModel, [this] { return FDModule.GetPacketList(false); });
}

QString TFormPackets::DeleteQuestion(const QModelIndex &AIndex) const
{
    // A top-level row is a packet, so the base question fits it; a row with a parent is one of the
    // packet's services.
    if (!AIndex.parent().isValid())
        return TListWindow::DeleteQuestion(AIndex);
    // A service row: the question names the packet that would go.
    return tr("Вы хотите удалить пакет услуг «%1»?").arg(FModel->PacketOf(AIndex).Name);
}

TWriteFailure TFormPackets::DeleteItem(int AId)
{
    // An empty TWriteFailure means the packet was deleted; otherwise the data module's last
    // failure is returned.
    return FDModule.DeletePacketById(AId) ? TWriteFailure() : FDModule.LastWriteFailure();
}

void TFormPackets::EditItem(int AId)
{
    // Nothing is reloaded when the dialog is closed without a save.
    if (FFormPacket.Execute(AId))
        RefreshTable();
}
