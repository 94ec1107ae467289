#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormRoom;
}
class TDModule;
class TMessageService;

// The editor of one room (a hall or another object of the centre).
class TFormRoom : public QDialog
{
    Q_OBJECT

public:
    TFormRoom(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormRoom() override;

    // A new room when ARoomId <= 0, else the room with that Id. True only when the operator
    // saved and the data module stored the room.
    bool Execute(int ARoomId);
    const TRoom &Room() const { return FRoom; }

private:
    // Stores the fields; false when the database refused them (FRoom unchanged).
    // Refuses a room without a name (with a message); true when the fields may be saved.
    bool CheckFields();
    bool Save();

    std::unique_ptr<Ui::TFormRoom> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TRoom FRoom;
};
