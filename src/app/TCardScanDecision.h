#pragma once

#include "TRecords.h"

class TDModule;

#include <QString>

// What a pass card read at the front desk does: nothing, a refusal with its reason, or the
// client's check-in or check-out.
struct TCardScanDecision
{
    enum TAction { Ignore, Refuse, CheckIn, CheckOut };
    // Why a card is refused, for a screen that words it its own way (the kiosk speaks to the
    // member).
    enum TReason { NoReason, UnknownCard, InactiveClient, NothingUsable };

    TAction Action = Ignore;
    // The reason the operator is told when the card is refused; empty otherwise.
    QString Refusal;
    TReason Reason = NoReason;
};

// Decides what the card ACode does. AClient is the client the card names (Id 0 when none was
// found), AInside whether that client is inside now and AUsable the entitlements the client can
// still use. An empty code does nothing; an unknown card, an inactive client and a client outside
// with nothing to use are refused; a client inside is checked out, any other checked in.
// AInside is looked at only for an active client, AUsable only for one outside.
TCardScanDecision DecideCardScan(const QString &ACode, const TClient &AClient, bool AInside,
                                 const TServiceList &AUsable);

// A card read at a desk or at the kiosk: the client it names, the entitlements the client can use
// (read only for an active client outside) and the decision.
struct TCardScan
{
    TClient Client;
    TServiceList Usable;
    TCardScanDecision Decision;
};

// Reads what DecideCardScan looks at for the card ACode, and no more, and decides.
TCardScan ReadCardScan(TDModule &ADModule, const QString &ACode);
