#pragma once

#include "TOverview.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFormOverview;
}
class QChartView;
class TDModule;
class TMessageService;

// "Обзор", an MDI child for administrators: for a period (today, this week, this month or chosen
// dates) who is inside per room, the check-ins per hour beside a comparison, the money per day,
// the ten sold most, and the figures of the clients.
class TFormOverview : public QWidget
{
    Q_OBJECT

public:
    enum TPeriod { Today, ThisWeek, ThisMonth, Chosen };

    TFormOverview(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormOverview() override;

    // The days of APeriod around ATODAY (a week starts on Monday); AFrom and ATo for Chosen.
    static std::pair<QDate, QDate> PeriodDays(TPeriod APeriod, const QDate &AToday,
                                              const QDate &AFrom = {}, const QDate &ATo = {});

    // Reads the figures of the chosen period anew; on a database error they stay as they were.
    void RefreshTable();
    const TOverview &Overview() const { return FOverview; }
    QChartView *RoomsChart() const { return FRooms; }
    QChartView *HoursChart() const { return FHours; }
    QChartView *MoneyChart() const { return FMoney; }
    QChartView *SoldChart() const { return FSold; }

signals:
    // The figure of the clients whose entitlements end soon was clicked.
    void EndingSoonClicked();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateRooms();
    void UpdateHours();
    void UpdateMoney();
    void UpdateSold();
    void UpdateFigures();

    std::unique_ptr<Ui::TFormOverview> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TOverview FOverview;
    QChartView *FRooms = nullptr;
    QChartView *FHours = nullptr;
    QChartView *FMoney = nullptr;
    QChartView *FSold = nullptr;
    bool FShown = false;
};
