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

// What the current client has bought: service entitlements and packets, with their returns and
// freezes. With a message service, an administrator returns a purchase here ("Возврат
// покупки…"), and a freeze under way or to come is ended ("Разморозить…").
class TFormClientServices : public QDialog
{
    Q_OBJECT

public:
    // Row kinds of the list.
    enum TItemType { ItemIncluded = 0, ItemService = 1, ItemPacket = 2 };

    TFormClientServices(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientServices() override;

    // Shows CurrentClient's purchases; true when a purchase was returned or a freeze ended here.
    bool Execute(PClient AClient);
    // "Экспорт в Excel" of the list (Ctrl+E); the workbook is named after the client too.
    TGridExport *GridExport() const { return FExport; }

    // "Состояние" of an entitlement on ADay: its return, or the freeze that moved its end on.
    static QString StateText(const QDateTime &AReturnTime, TMoney AReturnSumma,
                             const QString &AReason, const QDate &AFrozenUntil, const QDate &ADay);

private:
    void RefreshTree();
    void ReturnSelected();
    void EndFreeze();

    std::unique_ptr<Ui::TFormClientServices> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TMessageService *FMessages = nullptr;
    bool FChanged = false;
    TGridExport *FExport = nullptr;
    TServiceList FServiceList;
    TPacketList FPacketList;
};
