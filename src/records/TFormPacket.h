#pragma once

#include "TPeriodFields.h"
#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPacket;
}
class TDModule;
class TMessageService;

// The editor of one service packet, with the checklist of the active services it includes.
class TFormPacket : public QDialog
{
    Q_OBJECT

public:
    TFormPacket(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormPacket() override;

    // A new packet when AItemId <= 0, else the packet with that Id. True only when the operator
    // saved and the data module stored the packet.
    bool Execute(int AItemId);
    const TPacket &Packet() const { return FPacket; }
    // The services offered at the last opening: the active ones, by name.
    const TServiceList &ServiceList() const { return FServiceList; }

private:
    // Stores the fields; false when the database refused them (FPacket unchanged).
    bool Save();
    void FillServices();
    void FillFields();
    void ReadFields();

    std::unique_ptr<Ui::TFormPacket> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TPeriodFields FPeriod;
    TPacket FPacket;
    TServiceList FServiceList;
};
