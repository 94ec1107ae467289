#pragma once

#include "TRecords.h"

class TSqlRunner;

// Gives the services under each bought packet of APackets the client's own entitlement that the
// packet's purchase wrote for them: ClientLinkId, ClientStartTime, CountInit and CountUsed. A
// service for which the purchase wrote none (the packet's composition changed since) keeps the
// catalogue's figures and ClientLinkId 0.
//
// A packet purchase writes its row and then, in the same transaction and with the same start,
// comment and operator, one service entitlement per included service; nothing ties those rows
// to the packet row but that. So the entitlements of a purchase are the client's rows that
// follow the packet row in that way, each claimed by the first service of its kind.
void LinkPacketEntitlements(const TSqlRunner &ASql, int AClientId, TPacketList &APackets);
