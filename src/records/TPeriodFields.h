#pragma once

#include "TDateBox.h"
#include "TEditorFields.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>

// The period and validity fields that the service and packet editors share, for a record with
// Period, PeriodType, StartDate, StartTime, StopDate and StopTime (TService, TPacket).
struct TPeriodFields
{
    QSpinBox *Period = nullptr;
    QComboBox *PeriodType = nullptr;
    TDateBox *StartDate = nullptr;
    TDateBox *StopDate = nullptr;
    QTimeEdit *StartTime = nullptr;
    QTimeEdit *StopTime = nullptr;

    void SetUp() const
    {
        TEditorFields::SetUpDateField(StartDate);
        TEditorFields::SetUpDateField(StopDate);
        TEditorFields::SetUpTimeEdit(StartTime);
        TEditorFields::SetUpTimeEdit(StopTime);
    }

    // A new record: valid from 1 January 2010 to 1 January 2030, times 00:00, no unit chosen.
    template<class TRecord> static void SetNewDefaults(TRecord &ARecord)
    {
        ARecord.StartDate = QDate(2010, 1, 1);
        ARecord.StopDate = QDate(2030, 1, 1);
        ARecord.StartTime = QTime(0, 0);
        ARecord.StopTime = QTime(0, 0);
        ARecord.PeriodType = -1;
    }

    template<class TRecord> void Fill(const TRecord &ARecord) const
    {
        Period->setValue(ARecord.Period);
        const bool known = ARecord.PeriodType >= 0 && ARecord.PeriodType < PeriodType->count();
        PeriodType->setCurrentIndex(known ? ARecord.PeriodType : -1);
        // A date or time never stored shows the first value the field takes.
        StartDate->SetValue(ARecord.StartDate.isValid() ? ARecord.StartDate
                                                        : TDateBox::MinimumDate());
        StopDate->SetValue(ARecord.StopDate.isValid() ? ARecord.StopDate : TDateBox::MinimumDate());
        StartTime->setTime(ARecord.StartTime.isValid() ? ARecord.StartTime : QTime(0, 0));
        StopTime->setTime(ARecord.StopTime.isValid() ? ARecord.StopTime : QTime(0, 0));
    }

    // Both dates hold a date, or the operator is told and the first without one is focused.
    bool CheckDates(TMessageService &AMessages) const
    {
        return TEditorFields::CheckDates({StartDate, StopDate}, AMessages);
    }

    // PeriodType is the chosen unit's position, -1 when none is chosen.
    template<class TRecord> void Read(TRecord &ARecord) const
    {
        ARecord.Period = Period->value();
        ARecord.PeriodType = PeriodType->currentIndex();
        ARecord.StartDate = StartDate->Value();
        ARecord.StopDate = StopDate->Value();
        ARecord.StartTime = StartTime->time();
        ARecord.StopTime = StopTime->time();
    }
};
