#pragma once

#include "TListWindow.h"

class TDModule;
class TFormPacket;
class TPacketTreeModel;

// The packets list, an MDI child: a tree of the packets not deleted, each with its services.
// A service row stands for its packet: editing and deleting act on that packet.
class TFormPackets : public TListWindow
{
    Q_OBJECT

public:
    TFormPackets(TDModule &ADModule, TMessageService &AMessages, TFormPacket &AFormPacket,
                 QWidget *AParent = nullptr);

    void RefreshTable() override;
    TPacketTreeModel *Model() const { return FModel; }

protected:
    QString DeleteQuestion(const QModelIndex &AIndex) const override;
    TWriteFailure DeleteItem(int AId) override;
    // Edits the packet, then reloads the whole tree.
    void EditItem(int AId) override;

private:
    TDModule &FDModule;
    TFormPacket &FFormPacket;
    TPacketTreeModel *FModel = nullptr;
};
