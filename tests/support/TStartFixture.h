#pragma once

#include "TDModule.h"
#include "TMessageRecorder.h"
#include "TRecords.h"
#include "TTestDatabase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// Every OPTIONS row as "NAME=VAL", in name order.
inline QStringList OptionRows(const TDModule &ADm)
{
    QStringList rows;
    ADm.Sql().Select({"SELECT * FROM OPTIONS ORDER BY \"NAME\""}, {}, [&](const TSqlRow &ARow) {
        rows << ARow.Str("NAME") + QChar('=') + ARow.Str("VAL");
    });
    return rows;
}

// A profile folder and a program folder inside a temporary folder, with USERPROFILE and
// ConfigData.ProgramPath pointing at them for one test; the start-up of a module then runs with
// recorded messages, pauses and attempts and without sleeping. Restores what it changed.
class TStartFixture
{
public:
    TStartFixture()
        : FUserProfile(qgetenv("USERPROFILE"))
        , FHadUserProfile(qEnvironmentVariableIsSet("USERPROFILE"))
        , FHome(qgetenv("HOME"))
        , FConfig(ConfigData)
    {
        QDir().mkpath(ProgramFolder());
        qputenv("USERPROFILE", Profile().toLocal8Bit());
        ConfigData.ProgramPath = ProgramFolder();
    }
    ~TStartFixture()
    {
        if (FHadUserProfile)
            qputenv("USERPROFILE", FUserProfile);
        else
            qunsetenv("USERPROFILE");
        qputenv("HOME", FHome);
        ConfigData = FConfig;
    }

    QString Profile() const { return FDir.path() + QStringLiteral("/profile"); }
    QString ProgramFolder() const { return FDir.path() + QStringLiteral("/program"); }
    QString BackupFolder() const { return ProgramFolder() + QStringLiteral("/backup"); }
    QString DataFolder() const { return Profile() + QStringLiteral("/AppData/Roaming/Tarvelio/"); }
    QString DatabasePath() const { return DataFolder() + QStringLiteral("database.fdb"); }

    // Puts a fresh database where the start-up looks for it.
    bool PlaceDatabase(QString *AError)
    {
        const QString pristine = TTestDatabase::PristinePath(AError);
        if (pristine.isEmpty() || !QDir().mkpath(DataFolder()))
            return false;
        QFile::remove(DatabasePath());
        if (!QFile::copy(pristine, DatabasePath()))
            return false;
        return QFile::setPermissions(DatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Puts any file in the database's place.
    bool PlaceFile(const QByteArray &AContent)
    {
        QDir().mkpath(DataFolder());
        QFile file(DatabasePath());
        return file.open(QIODevice::WriteOnly) && file.write(AContent) == AContent.size();
    }

    // Wires AModule to this fixture's recorder, pauses and clock.
    void Prepare(TDModule &AModule, const QDateTime &ANow = QDateTime())
    {
        AModule.SetMessageService(&Messages);
        AModule.SetPause([this](int AMilliseconds) { Pauses << AMilliseconds; });
        AModule.SetConnectProgress([this](int AAttempt) { Attempts << AAttempt; });
        if (ANow.isValid())
            AModule.SetClock([ANow] { return ANow; });
    }

    TMessageRecorder Messages;
    QList<int> Pauses;
    QList<int> Attempts;

private:
    QTemporaryDir FDir;
    QByteArray FUserProfile;
    bool FHadUserProfile;
    QByteArray FHome;
    TConfigData FConfig;
};
