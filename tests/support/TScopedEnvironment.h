#pragma once

#include <QByteArray>
#include <QString>

// Sets an environment variable (unsets it for a null AValue) for one scope, then restores it.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char *AName, const QString &AValue)
        : FName(AName)
        , FWasSet(qEnvironmentVariableIsSet(AName))
        , FOld(qgetenv(AName))
    {
        if (AValue.isNull())
            qunsetenv(AName);
        else
            qputenv(AName, AValue.toUtf8());
    }
    ~TScopedEnvironment()
    {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnvironment(const TScopedEnvironment &) = delete;
    TScopedEnvironment &operator=(const TScopedEnvironment &) = delete;

private:
    const char *FName;
    bool FWasSet;
    QByteArray FOld;
};
