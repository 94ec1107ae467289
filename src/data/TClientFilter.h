#pragma once

#include "TSqlFilter.h"

#include <QString>

// Builds the conditions of the clients list from what the operator chose. The search text is
// only ever bound as a value, so quotes, % and _ in it are plain characters.
class TClientFilter
{
public:
    enum TActivity { AllClients = 0, ActiveOnly = 1, InactiveOnly = 2 };

    // Clients whose name, contacts, address, passport number or notes contain AText, in any
    // letter case. An empty text gives no condition; blanks are searched for as typed.
    static TSqlFilter SearchText(const QString &AText);
    // The activity choice of the list: all, active or not active clients.
    static TSqlFilter Activity(int AActivity);
    // Both of the above.
    static TSqlFilter Make(const QString &AText, int AActivity);
};
