#pragma once

#include "TEditorFields.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTimeEdit>

// The period and validity fields that the service and packet editors share, for a record with
// Period, PeriodType, StartDate, StartTime, StopDate and StopTime (TService, TPacket).
struct TPeriodFields
{
    QSpinBox *Period = nullptr;
    QComboBox *PeriodType = nullptr;
    QDateEdit *StartDate = nullptr;
    QDateEdit *StopDate = nullptr;
    QTimeEdit *StartTime = nullptr;
    QTimeEdit *StopTime = nullptr;

    void SetUp() const
    {
        TEditorFields::SetUpDateEdit(StartDate);
        TEditorFields::SetUpDateEdit(StopDate);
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
        StartDate->setDate(ARecord.StartDate.isValid() ? ARecord.StartDate
                                                       : StartDate->minimumDate());
        StopDate->setDate(ARecord.StopDate.isValid() ? ARecord.StopDate : StopDate->minimumDate());
        StartTime->setTime(ARecord.StartTime.isValid() ? ARecord.StartTime : QTime(0, 0));
        StopTime->setTime(ARecord.StopTime.isValid() ? ARecord.StopTime : QTime(0, 0));
    }

    // PeriodType is the chosen unit's position, -1 when none is chosen.
    template<class TRecord> void Read(TRecord &ARecord) const
    {
        ARecord.Period = Period->value();
        ARecord.PeriodType = PeriodType->currentIndex();
        ARecord.StartDate = StartDate->date();
        ARecord.StopDate = StopDate->date();
        ARecord.StartTime = StartTime->time();
        ARecord.StopTime = StopTime->time();
    }
};
