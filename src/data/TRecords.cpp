#include "TRecords.h"

TUser CurrentUser;
TClient CurrentClient;
TConfigData ConfigData;
QString DataFolder;

QString PersonName(const QString &ALastName, const QString &AFirstName, const QString &AMiddleName)
{
    return (ALastName + QChar(' ') + AFirstName + QChar(' ') + AMiddleName).trimmed();
}
