/*
 * Sets up the benchmark environment, provides the sample database and computes median timings.
 * BenchDatabasePath is the core: CopyBenchDatabase and OpenBenchDatabase both call it, so the
 * first caller may spend the time to create and fill the sample, and later calls only find the
 * file. Smoke mode is read from the environment on each call and shrinks counts through
 * BenchScale.
 */
#include "TBenchSupport.h"

#include "TDModule.h"
#include "TDatabaseCreator.h"
#include "TDemoGenerator.h"
#include "TEngineEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTextStream>

#include <algorithm>

int BenchSampleClients()
{
    bool ok = false;
    const int clients = qEnvironmentVariableIntValue("TARVELION_BENCH_CLIENTS", &ok);
    // An unset, non-numeric, zero or negative value falls back to 100000.
    return ok && clients > 0 ? clients : 100000;
}

bool BenchSmoke()
{
    const QByteArray value = qgetenv("TARVELION_BENCH_SMOKE");
    // Any non-empty value other than exactly "0" turns smoke mode on, so "false" or "00" also
    // enable it.
    return !value.isEmpty() && value != "0";
}

int BenchScale(int AFull, int ASmoke)
{
    return BenchSmoke() ? ASmoke : AFull;
}

void PrepareBenchEnvironment()
{
    PrepareEngineEnvironment();
    // Set only when empty, so an explicit choice of platform wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString BenchDatabasePath(QString *AError)
{
    // Every failure returns an empty path, which callers test. The reason is written only when
    // AError is given.
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = AText;
        return QString();
    };
    QString path = qEnvironmentVariable("TARVELION_BENCH_DB");
    if (path.isEmpty())
        path = QDir::tempPath() + QStringLiteral("/tarvelion-bench.fdb");
    // Made absolute, so the existence check and the later copy do not depend on the current
    // folder.
    path = QFileInfo(path).absoluteFilePath();
    // An existing file is taken as ready without any check of its content. Delete it to rebuild,
    // for example after changing TARVELION_BENCH_CLIENTS.
    if (QFileInfo::exists(path))
        return path;

    QTextStream err(stderr);
    const int clients = BenchSampleClients();
    err << "Готовлю базу для замеров (" << clients << " клиентов): " << path << "\n";
    // Flushed at once, so the message shows before the long fill begins.
    err.flush();
    QString error;
    const QString script = TDatabaseCreator::LoadSchemaScript(&error);
    if (script.isEmpty())
        return fail(error);
    // Speed over durability: the file is scratch data that can be made again.
    if (!TDatabaseCreator::CreateDatabase(path, script, &error, false))
        return fail(error);
    QElapsedTimer timer;
    timer.start();
    TDemoOptions options;
    options.Clients = clients;
    options.Progress = [&](const QString &AText) {
        // Each progress line starts with the elapsed seconds to one decimal: 12345 ms prints
        // "12.3".
        err << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " с  " << AText << "\n";
        err.flush();
    };
    if (!FillDemoDatabase(path, options, &error)) {
        // A half-filled file would be taken for a ready one next time.
        QFile::remove(path);
        return fail(error);
    }
    return path;
}

// Taken by value, so sorting leaves the caller's list untouched.
double MedianMs(QList<double> ATimings)
{
    if (ATimings.isEmpty())
        return 0;
    std::sort(ATimings.begin(), ATimings.end());
    const qsizetype n = ATimings.size();
    // An odd count takes the middle value and an even count averages the two middle ones. {5,1,3}
    // sorts to {1,3,5} and gives 3; {4,1,3,2} gives (2+3)/2 = 2.5.
    return n % 2 ? ATimings[n / 2] : (ATimings[n / 2 - 1] + ATimings[n / 2]) / 2.0;
}

double MedianRunMs(int ARuns, const std::function<void()> &AWork, QTextStream *AOut,
                   const char *AName)
{
    QList<double> timings;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        AWork();
        // Nanoseconds divided by 1e6 keep sub-millisecond precision as a fraction.
        timings << timer.nsecsElapsed() / 1e6;
        if (AOut && AName)
            *AOut << AName << " run " << i + 1 << ": " << timings.last() << " ms" << Qt::endl;
    }
    // An ARuns of 0 or less yields no timings and so a median of 0.
    return MedianMs(timings);
}

bool CopyBenchDatabase(const QString &ATarget, QTextStream &AOut)
{
    QString error;
    const QString sample = BenchDatabasePath(&error);
    if (sample.isEmpty()) {
        AOut << "no sample database: " << error << Qt::endl;
        return false;
    }
    if (!QFile::copy(sample, ATarget)) {
        AOut << "cannot copy " << sample << Qt::endl;
        return false;
    }
    // After copying, the target's permissions are set to owner read and write only.
    QFile::setPermissions(ATarget, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool OpenBenchDatabase(TDModule &ADModule, QTextStream &AOut)
{
    QString error;
    const QString path = BenchDatabasePath(&error);
    if (path.isEmpty()) {
        AOut << "no sample database: " << error << Qt::endl;
        return false;
    }
    if (!ADModule.OpenDatabase(path)) {
        AOut << "cannot open " << path << Qt::endl;
        return false;
    }
    return true;
}
