/*
 * Holds the program-wide current user, client, configuration and data folder, with two helpers for
 * people's names and birthdays.
 */
#include "TRecords.h"

#include <QStringBuilder>

TUser CurrentUser;
TClient CurrentClient;
TConfigData ConfigData;
QString DataFolder;

// trimmed removes the blank left at an end by an empty last or middle name.
QString PersonName(const QString &ALastName, const QString &AFirstName, const QString &AMiddleName)
{
    // Built in one allocation of the exact size: the clients list makes 100,000 of these.
    return QString(ALastName % QChar(' ') % AFirstName % QChar(' ') % AMiddleName).trimmed();
}

bool IsBirthday(const QDate &ABirthday, const QDate &ADay)
{
    if (!ABirthday.isValid() || ABirthday <= QDate(1900, 1, 1) || !ADay.isValid())
        return false;
    // A birthday on the 29th of February falls on the 28th in a year without that day.
    if (ABirthday.month() == 2 && ABirthday.day() == 29 && !QDate::isLeapYear(ADay.year()))
        return ADay.month() == 2 && ADay.day() == 28;
    return ADay.month() == ABirthday.month() && ADay.day() == ABirthday.day();
}
