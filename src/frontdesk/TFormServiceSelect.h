#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormServiceSelect;
}
class TDModule;
class TMessageService;

// The service purchase window: sells ticked services and packets to the current client, within
// the client's deposit.
class TFormServiceSelect : public QDialog
{
    Q_OBJECT

public:
    // Row kinds of the list.
    enum TItemType { ItemIncluded = 0, ItemService = 1, ItemPacket = 2 };

    TFormServiceSelect(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormServiceSelect() override;

    // Sells to CurrentClient. True when something was bought; false when cancelled, when nothing
    // was ticked or when refused. A purchase that the database refused keeps the window open
    // with its reason shown, and what was bought meanwhile unticked.
    bool Execute();

    TMoney Deposit() const { return FDeposit; }
    TMoney Total() const { return FTotal; }
    const TServiceList &NewServiceList() const { return FNewServiceList; }
    const TPacketList &NewPacketList() const { return FNewPacketList; }

private:
    // "Выбрать": buys each ticked item in a transaction of its own.
    void Select();
    void FillTree();
    // The running total of the ticked top-level rows, its colour and the state of "Выбрать".
    void UpdateTotal();
    void SetTotalColor(const QColor &AColor);

    std::unique_ptr<Ui::TFormServiceSelect> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TServiceList FServiceList;
    TPacketList FPacketList;
    TServiceList FNewServiceList;
    TPacketList FNewPacketList;
    TMoney FDeposit;
    TMoney FTotal;
    // Purchases stored since the window opened.
    int FBought = 0;
};
