#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientServices;
}
class TDModule;
class TGridExport;
class TMessageService;

// What the current client has bought: service entitlements and packets, read-only.
class TFormClientServices : public QDialog
{
    Q_OBJECT

public:
    // Row kinds of the list.
    enum TItemType { ItemIncluded = 0, ItemService = 1, ItemPacket = 2 };

    TFormClientServices(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientServices() override;

    // Shows CurrentClient's purchases; always false (nothing is changed here).
    bool Execute(PClient AClient);
    // "Экспорт в Excel" of the list (Ctrl+E); the workbook is named after the client too.
    TGridExport *GridExport() const { return FExport; }

private:
    void RefreshTree();

    std::unique_ptr<Ui::TFormClientServices> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TGridExport *FExport = nullptr;
    TServiceList FServiceList;
    TPacketList FPacketList;
};
