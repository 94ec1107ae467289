#pragma once

#include "TMessageService.h"

#include <QTextStream>

// The message service of the benchmarks: every message goes to stderr; questions are answered No.
class TBenchMessages : public TMessageService
{
public:
    void Error(const QString &AText) override { Say("error", AText); }
    void Warning(const QString &AText) override { Say("warning", AText); }
    void Information(const QString &AText) override { Say("information", AText); }
    bool Confirm(const QString &AText) override
    {
        Say("confirm", AText);
        return false;
    }

private:
    static void Say(const char *AKind, const QString &AText)
    {
        QTextStream(stderr) << AKind << ": " << AText << Qt::endl;
    }
};
