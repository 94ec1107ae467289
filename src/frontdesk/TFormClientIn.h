#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientIn;
}
class TDModule;
class TMessageService;

// The check-in window: the current client's usable entitlements; the ticked ones are used in a
// new visit, one use each.
class TFormClientIn : public QDialog
{
    Q_OBJECT

public:
    // Row kinds of the list.
    enum TItemType { ItemService = 1, ItemPacket = 2 };

    TFormClientIn(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientIn() override;

    // Checks AClient in. True when the visit was recorded; a visit that the database refused is
    // reported with its reason and the window stays open as it was.
    bool Execute(PClient AClient);

    const TServiceList &NewServiceList() const { return FNewServiceList; }

    // The uses an entitlement has left: a number, or "без огранич." for unlimited use.
    static QString UsesLeft(const TService &AEntitlement);
    // What the operator should tell the client about an entitlement at ANow: that it ends
    // within NoticeDays, or that one use is left; empty when neither.
    static QString Notice(const TService &AEntitlement, const QDateTime &ANow);
    static constexpr int NoticeDays = 7;

private:
    // True unless a freeze covers today and the operator chose not to end it now (or ending it
    // failed, which is told).
    bool Unfrozen(int AClientId);
    void FillTree();
    // "Сохранить": records the visit of the ticked services and closes, unless a ticked
    // service's room is full and the operator chose not to let the client in, or the database
    // refused the visit.
    void Save();
    // False when a room of the ticked services is full (a capacity above 0 reached by those
    // inside now) and the operator answered No to letting the client in all the same.
    bool RoomsAdmit();

    std::unique_ptr<Ui::TFormClientIn> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TClient FClient;
    TServiceList FServiceList;
    TPacketList FPacketList;
    TServiceList FNewServiceList;
    TPacketList FNewPacketList;
};
