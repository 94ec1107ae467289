#pragma once

#include "TPeriodFields.h"
#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormService;
}
class TDModule;
class TMessageService;

// The editor of one service of the catalogue: price, period, validity, room and capacity.
class TFormService : public QDialog
{
    Q_OBJECT

public:
    TFormService(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormService() override;

    // A new service when AItemId < 1, else the service with that Id. True only when the operator
    // saved and the data module stored the service.
    bool Execute(int AItemId);
    const TService &Service() const { return FService; }
    // The rooms offered at the last opening, after the entry "---".
    const TRoomList &Rooms() const { return FRooms; }

private:
    // Stores the fields; false when the database refused them (FService unchanged).
    bool Save();
    // "---" and the active rooms; a stored room no longer offered is added, so it stays chosen.
    void FillRooms(int AStoredRoomId);
    void FillFields();
    void ReadFields();

    std::unique_ptr<Ui::TFormService> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TPeriodFields FPeriod;
    TService FService;
    TRoomList FRooms;
};
