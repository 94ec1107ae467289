#pragma once

#include "TTestDatabase.h"

#include <QFile>
#include <QString>
#include <QTest>

// The private Firebird server of the tests, started on the loopback address by the CTest fixture
// (scripts/test-server.sh), which names it in the file that TARVELION_TEST_SERVER gives.
class TTestServer
{
public:
    // Reads the server's port and password file; false with AError when there is no server,
    // which fails the test: the server tests are never skipped silently.
    bool Load(QString *AError)
    {
        const QString state = qEnvironmentVariable("TARVELION_TEST_SERVER");
        QFile file(state);
        if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            *AError = QStringLiteral(
                "No private Firebird server: run the test through ctest, whose fixture "
                "FirebirdServerStart starts it (scripts/test-server.sh); see its output.");
            return false;
        }
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("PORT="))
                FPort = line.mid(5).toInt();
            else if (line.startsWith("PASSWORD_FILE="))
                FPasswordFile = QString::fromLocal8Bit(line.mid(14));
        }
        if (FPort <= 0 || FPasswordFile.isEmpty()) {
            *AError = QStringLiteral("The private server's state file %1 is incomplete").arg(state);
            return false;
        }
        // The tests' connections take the password from the owner-only file, as a desk would.
        qputenv("TARVELION_DB_PASSWORD_FILE", FPasswordFile.toLocal8Bit());
        qunsetenv("TARVELION_DB_PASSWORD");
        return true;
    }

    int Port() const { return FPort; }
    QString PasswordFile() const { return FPasswordFile; }
    QString Password() const
    {
        QFile file(FPasswordFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine().trimmed())
                                              : QString();
    }
    // The server's name for the database file APath.
    QString Location(const QString &APath) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(FPort).arg(APath);
    }

private:
    int FPort = 0;
    QString FPasswordFile;
};

// initTestCase of a server test: loads the server or fails.
#define TARVELION_REQUIRE_SERVER(AServer)                                                          \
    do {                                                                                           \
        QString serverError_;                                                                      \
        QVERIFY2((AServer).Load(&serverError_), qPrintable(serverError_));                         \
    } while (false)
