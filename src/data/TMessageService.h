#pragma once

#include <QString>

#include <exception>
#include <functional>

// Every message box of the program goes through this service, so tests can record and answer
// what would have been shown without blocking.
class TMessageService
{
public:
    virtual ~TMessageService() = default;

    // An error box with a single Cancel button.
    virtual void Error(const QString &AText) = 0;
    // A warning box with a single Cancel button.
    virtual void Warning(const QString &AText) = 0;
    // An information box with an OK button.
    virtual void Information(const QString &AText) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString &AText) = 0;

    // Runs AWork; an error that escapes it is shown in the error box. False when one did.
    bool Guard(const std::function<void()> &AWork);
    // The text the error box shows for AError.
    static QString ErrorText(const std::exception &AError);
};
