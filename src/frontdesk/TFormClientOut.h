#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientOut;
}
class TDModule;
class TMessageService;

// The check-out window: the services of the current client's open visits; confirming with any
// of them ticked closes the client's most recent open visit.
class TFormClientOut : public QDialog
{
    Q_OBJECT

public:
    TFormClientOut(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientOut() override;

    // Checks CurrentClient out with the comment, at the exit moment the operator set or else at
    // the moment of saving. A client without an open visit gets a warning and no window. True
    // when the exit was recorded; an exit that the database refused is reported with its reason
    // and the window stays open as it was.
    bool Execute(PClient AClient);

    const TServiceList &NewServiceList() const { return FNewServiceList; }

private:
    void FillTree();
    // "Сохранить" once the rows and the exit moment passed their checks: records the exit.
    void Save();
    // Warns and gives true when the operator set an exit after the current minute.
    bool WarnOfFutureExit();

    std::unique_ptr<Ui::TFormClientOut> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TClient FClient;
    TVisitList FVisits;
    TServiceList FNewServiceList;
    // The operator changed the exit date or time since the window opened.
    bool FExitEdited = false;
};
