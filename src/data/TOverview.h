#pragma once

#include "TMoney.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

// A room and how many clients are in it now.
struct TOverviewRoom
{
    QString Name;
    int Volume = 0;
    int Inside = 0;
};

// The money of one day of the period: payments in and purchases, reversals of payments (as a
// positive amount) and the amounts credited back by returns of purchases, each on the day it was
// made.
struct TOverviewDay
{
    QDate Day;
    TMoney PaymentsIn;
    TMoney Purchases;
    TMoney Reversals;
    TMoney Returns;
};

// A service or packet sold in the period: how many times and for how much, net of returns (a
// sale returned with its whole amount is not counted).
struct TOverviewSold
{
    QString Name;
    bool IsPacket = false;
    int Count = 0;
    TMoney Amount;
};

// The centre at a glance over a period of whole days.
struct TOverview
{
    QDate From;
    QDate To;
    QList<TOverviewRoom> Rooms;
    // Check-ins per hour of the day (0 to 23) in the period, and the same for comparison: for one
    // day the average of the same weekday over the four weeks before, for a longer period the
    // period of the same length just before it.
    std::array<int, 24> VisitsPerHour{};
    std::array<double, 24> ComparisonPerHour{};
    // Every day of the period, in order.
    QList<TOverviewDay> Days;
    TMoney TotalPaymentsIn;
    TMoney TotalPurchases;
    TMoney TotalReversals;
    TMoney TotalReturns;
    // The ten sold most (by count, then amount, net of returns), most first.
    QList<TOverviewSold> TopSold;
    int NewClients = 0;
    int ActiveClients = 0;
    int EndingSoon = 0;
    int BirthdaysToday = 0;
};
