#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientVisits;
}
class TDModule;

// When the current client came and left and what was used, oldest first, read-only.
class TFormClientVisits : public QDialog
{
    Q_OBJECT

public:
    explicit TFormClientVisits(TDModule &ADModule, QWidget *AParent = nullptr);
    ~TFormClientVisits() override;

    // Shows CurrentClient's visits; always false (nothing is changed here).
    bool Execute(PClient AClient);

private:
    void RefreshTree();

    std::unique_ptr<Ui::TFormClientVisits> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TVisitList FVisitList;
};
