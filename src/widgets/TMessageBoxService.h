#pragma once

#include "TMessageService.h"

class QWidget;

// The message service of the running program: Qt message boxes with the standard buttons.
class TMessageBoxService : public TMessageService
{
public:
    explicit TMessageBoxService(QWidget *AParent = nullptr)
        : FParent(AParent)
    {}

    void SetParent(QWidget *AParent) { FParent = AParent; }

    void Error(const QString &AText) override;
    void ErrorWithDetails(const QString &AText, const QString &ADetails) override;
    void Warning(const QString &AText) override;
    void Information(const QString &AText) override;
    bool Confirm(const QString &AText) override;

private:
    QWidget *FParent = nullptr;
};
