#pragma once

#include <QString>

#include <functional>

struct TWriteFailure;

// Every message box of the program goes through this service, so tests can record and answer
// what would have been shown without blocking.
class TMessageService
{
public:
    virtual ~TMessageService() = default;

    // An error box with a single Cancel button.
    virtual void Error(const QString &AText) = 0;
    // An error box whose details (the engine's own text, say) are shown on request.
    virtual void ErrorWithDetails(const QString &AText, const QString &ADetails)
    {
        Error(AText + QStringLiteral("\n\n") + ADetails);
    }
    // A warning box with a single Cancel button.
    virtual void Warning(const QString &AText) = 0;
    // An information box with an OK button.
    virtual void Information(const QString &AText) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString &AText) = 0;

    // A write that stored nothing, as an error: AHeadline ("Платёж не сохранён."), then the
    // reason on a line of its own, and the engine's text as details. A lost connection has been
    // told already and is not shown again.
    void WriteFailed(const QString &AHeadline, const TWriteFailure &AFailure);

    // Runs AWork; an error that escapes it is shown in the error box (a lost connection has
    // been told already and is not shown again). False when one escaped.
    bool Guard(const std::function<void()> &AWork);
};
