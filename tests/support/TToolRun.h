#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a run of a command-line program gave: its exit code (-1 when it crashed or did not end
// in time) and the texts it wrote.
struct TToolResult
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs AProgram with AArguments and waits up to ATimeoutMs for it to end.
inline TToolResult RunTool(const QString &AProgram, const QStringList &AArguments,
                           int ATimeoutMs = 120000)
{
    QProcess process;
    process.start(AProgram, AArguments);
    TToolResult result;
    if (!process.waitForFinished(ATimeoutMs))
        return result;
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = QString::fromUtf8(process.readAllStandardOutput());
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
