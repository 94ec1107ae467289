#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientVisits;
}
class TDModule;
class TGridExport;
class TMessageService;

// When the current client came and left and what was used, oldest first, read-only.
class TFormClientVisits : public QDialog
{
    Q_OBJECT

public:
    TFormClientVisits(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientVisits() override;

    // Shows CurrentClient's visits; always false (nothing is changed here).
    bool Execute(PClient AClient);
    // "Экспорт в Excel" of the list (Ctrl+E); the workbook is named after the client too.
    TGridExport *GridExport() const { return FExport; }

private:
    void RefreshTree();

    std::unique_ptr<Ui::TFormClientVisits> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TGridExport *FExport = nullptr;
    TVisitList FVisitList;
};
