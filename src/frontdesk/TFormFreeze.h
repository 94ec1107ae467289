#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormFreeze;
}
class TDModule;
class TMessageService;

// The freeze of a client's memberships: the first day (today or later), the number of days or
// the last day, and a reason; lists the entitlements it moves on, each with its end now and
// after the freeze.
class TFormFreeze : public QDialog
{
    Q_OBJECT

public:
    TFormFreeze(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormFreeze() override;

    // Freezes AClient's memberships; true when the freeze was stored. A freeze the database
    // refused is told with its reason and the window stays open with what was typed.
    bool Execute(PClient AClient);

private:
    // The days changed: the last day follows, and the other way round.
    void DaysChanged();
    void LastDayChanged();
    void FillTree();
    void Save();

    std::unique_ptr<Ui::TFormFreeze> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TClient FClient;
    bool FSyncing = false;
};
