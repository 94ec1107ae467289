#include "TDModule.h"

// Start-up, options, schema version, backup and action log.

void TDModule::DataModuleCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
}

QString TDModule::GetOption(const QString &AName)
{
    Q_UNUSED(AName);
    return {};
}

bool TDModule::SetOption(const QString &AName, const QString &AValue)
{
    Q_UNUSED(AName);
    Q_UNUSED(AValue);
    return false;
}

int TDModule::GetDBVersion()
{
    return 0;
}

int TDModule::UpdateDBStructure(int ADBVer)
{
    return ADBVer == 0 ? 1 : 0;
}

void TDModule::ArxivData() {}

void TDModule::AddToDBLog(PClient, int, int, int, TMoney) {}
