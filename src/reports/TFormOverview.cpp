#include "TFormOverview.h"

#include "ui_TFormOverview.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TMessageService.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFont>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

#include <algorithm>

namespace {

const QString ReversedPeriodText
    = QStringLiteral("Начало периода позже его конца: выберите даты по порядку.");

QChartView *NewChart(const QString &AName, const QString &ATitle, QWidget *AParent)
{
    auto *chart = new QChart();
    chart->setTitle(ATitle);
    auto *view = new QChartView(chart, AParent);
    view->setObjectName(AName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 220);
    return view;
}

// A new, empty chart in AView in place of the one drawn before: axes taken off a chart that
// keeps being drawn leave their labels behind.
QChart *Clear(QChartView *AView)
{
    QChart *old = AView->chart();
    auto *chart = new QChart();
    chart->setTitle(old->title());
    AView->setChart(chart);
    delete old;
    return chart;
}

// A value axis from 0 to a round number above AMaximum.
QValueAxis *ValueAxis(double AMaximum, const char *AFormat)
{
    auto *axis = new QValueAxis();
    axis->setRange(0, std::max(1.0, AMaximum));
    axis->setLabelFormat(QLatin1String(AFormat));
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

TFormOverview::TFormOverview(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TFormOverview>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    FRooms = NewChart(QStringLiteral("chartRooms"), tr("Сейчас в клубе"), this);
    FHours = NewChart(QStringLiteral("chartHours"), tr("Посещения по часам"), this);
    FMoney = NewChart(QStringLiteral("chartMoney"), tr("Деньги по дням"), this);
    FSold = NewChart(QStringLiteral("chartSold"), tr("Продано больше всего"), this);
    ui->layoutCharts->addWidget(FRooms, 0, 0);
    ui->layoutCharts->addWidget(FHours, 0, 1);
    ui->layoutCharts->addWidget(FMoney, 1, 0);
    ui->layoutCharts->addWidget(FSold, 1, 1);

    const auto chosen = [this] {
        const bool own = ui->comboPeriod->currentIndex() == Chosen;
        ui->dateFrom->setEnabled(own);
        ui->dateTo->setEnabled(own);
    };
    connect(ui->comboPeriod, &QComboBox::currentIndexChanged, this, [this, chosen] {
        chosen();
        if (ui->comboPeriod->currentIndex() != Chosen)
            RefreshTable();
    });
    chosen();
    connect(ui->buttonRefresh, &QPushButton::clicked, this, &TFormOverview::RefreshTable);
    connect(ui->labelEndingSoon, &QLabel::linkActivated, this,
            [this] { emit EndingSoonClicked(); });
}

TFormOverview::~TFormOverview() = default;

std::pair<QDate, QDate> TFormOverview::PeriodDays(TPeriod APeriod, const QDate &AToday,
                                                  const QDate &AFrom, const QDate &ATo)
{
    switch (APeriod) {
    case Today:
        return {AToday, AToday};
    case ThisWeek:
        return {AToday.addDays(1 - AToday.dayOfWeek()), AToday};
    case ThisMonth:
        return {QDate(AToday.year(), AToday.month(), 1), AToday};
    case Chosen:
    default:
        return {AFrom.isValid() ? AFrom : AToday, ATo.isValid() ? ATo : AToday};
    }
}

void TFormOverview::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    TDisplayFormat::NameFieldsByLabels(this);
    RefreshTable();
}

void TFormOverview::RefreshTable()
{
    if (!TDateBox::CheckReadable({ui->dateFrom, ui->dateTo}, FMessages))
        return;
    const auto [from, to]
        = PeriodDays(TPeriod(ui->comboPeriod->currentIndex()), FDModule.Now().date(),
                     ui->dateFrom->Value(), ui->dateTo->Value());
    if (from > to) {
        FMessages.Warning(ReversedPeriodText);
        return;
    }
    TOverview overview;
    if (!FMessages.Guard([&] { overview = FDModule.GetOverview(from, to); }))
        return;
    FOverview = overview;
    if (ui->comboPeriod->currentIndex() != Chosen) {
        ui->dateFrom->SetValue(from);
        ui->dateTo->SetValue(to);
    }
    UpdateRooms();
    UpdateHours();
    UpdateMoney();
    UpdateSold();
    UpdateFigures();
}

void TFormOverview::UpdateRooms()
{
    QChart *chart = Clear(FRooms);
    if (FOverview.Rooms.isEmpty())
        return;
    auto *inside = new QBarSet(tr("Сейчас"));
    auto *free = new QBarSet(tr("Свободно"));
    QStringList names;
    double maximum = 0;
    for (const TOverviewRoom &room : std::as_const(FOverview.Rooms)) {
        names.prepend(room.Name);
        inside->insert(0, room.Inside);
        free->insert(0, std::max(0, room.Volume - room.Inside));
        maximum = std::max<double>(maximum, std::max(room.Volume, room.Inside));
    }
    // Stacked: how many are in, and what is left of the capacity.
    auto *stacked = new QHorizontalStackedBarSeries();
    stacked->append(inside);
    stacked->append(free);
    chart->addSeries(stacked);
    auto *axis = new QBarCategoryAxis();
    axis->append(names);
    chart->addAxis(axis, Qt::AlignLeft);
    stacked->attachAxis(axis);
    QValueAxis *values = ValueAxis(maximum, "%d");
    chart->addAxis(values, Qt::AlignBottom);
    stacked->attachAxis(values);
}

void TFormOverview::UpdateHours()
{
    QChart *chart = Clear(FHours);
    auto *period = new QBarSet(tr("За период"));
    auto *before = new QLineSeries();
    before->setName(FOverview.From == FOverview.To ? tr("Среднее за 4 недели")
                                                   : tr("Предыдущий период"));
    QStringList hours;
    double maximum = 0;
    for (int h = 0; h < 24; ++h) {
        *period << FOverview.VisitsPerHour[h];
        before->append(h, FOverview.ComparisonPerHour[h]);
        hours << QString::number(h);
        maximum = std::max(
            {maximum, double(FOverview.VisitsPerHour[h]), FOverview.ComparisonPerHour[h]});
    }
    auto *bars = new QBarSeries();
    bars->append(period);
    chart->addSeries(bars);
    chart->addSeries(before);
    auto *axis = new QBarCategoryAxis();
    axis->append(hours);
    // Twenty-four hours side by side: at the axis's usual size two digits are cut to "…".
    QFont small = axis->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    axis->setLabelsFont(small);
    chart->addAxis(axis, Qt::AlignBottom);
    bars->attachAxis(axis);
    before->attachAxis(axis);
    QValueAxis *values = ValueAxis(maximum, "%d");
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    before->attachAxis(values);
}

void TFormOverview::UpdateMoney()
{
    QChart *chart = Clear(FMoney);
    // Money in and out side by side: reversals of payments and returns of purchases each have
    // bars of their own.
    auto *in = new QBarSet(tr("Оплаты"));
    auto *purchases = new QBarSet(tr("Покупки"));
    auto *reversals = new QBarSet(tr("Сторно"));
    auto *returns = new QBarSet(tr("Возвраты"));
    QStringList days;
    double maximum = 0;
    for (const TOverviewDay &day : std::as_const(FOverview.Days)) {
        *in << day.PaymentsIn.ToDouble();
        *purchases << day.Purchases.ToDouble();
        *reversals << day.Reversals.ToDouble();
        *returns << day.Returns.ToDouble();
        // The day of the month where the period lies in one month, else day and month.
        days << day.Day.toString(FOverview.From.month() == FOverview.To.month()
                                         && FOverview.From.year() == FOverview.To.year()
                                     ? QStringLiteral("d")
                                     : QStringLiteral("dd.MM"));
        maximum = std::max({maximum, day.PaymentsIn.ToDouble(), day.Purchases.ToDouble(),
                            day.Reversals.ToDouble(), day.Returns.ToDouble()});
    }
    auto *series = new QBarSeries();
    series->append(in);
    series->append(purchases);
    series->append(reversals);
    series->append(returns);
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis();
    axis->append(days);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    // Whole roubles; an empty period still gets a readable scale.
    QValueAxis *values = ValueAxis(std::max(100.0, maximum), "%.0f");
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

void TFormOverview::UpdateSold()
{
    QChart *chart = Clear(FSold);
    if (FOverview.TopSold.isEmpty()) {
        chart->setTitle(tr("Продано больше всего: нет продаж за период"));
        return;
    }
    chart->setTitle(tr("Продано больше всего"));
    auto *set = new QBarSet(tr("Продано"));
    QStringList names;
    double maximum = 0;
    // The most sold on top: bars are counted from the bottom up.
    for (const TOverviewSold &sold : std::as_const(FOverview.TopSold)) {
        QString name = sold.Name.isEmpty() ? QStringLiteral("?") : sold.Name;
        name = QStringLiteral("%1 (%2 на %3)")
                   .arg(name.left(40))
                   .arg(sold.Count)
                   .arg(TDisplayFormat::Money(sold.Amount));
        while (names.contains(name))
            name += QChar(0x200B);
        names.prepend(name);
        set->insert(0, sold.Count);
        maximum = std::max<double>(maximum, sold.Count);
    }
    auto *series = new QHorizontalBarSeries();
    series->append(set);
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis();
    axis->append(names);
    chart->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
    QValueAxis *values = ValueAxis(maximum, "%d");
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
}

void TFormOverview::UpdateFigures()
{
    ui->labelNewClients->setText(tr("Новых клиентов: %1").arg(FOverview.NewClients));
    ui->labelActiveClients->setText(tr("Активных клиентов: %1").arg(FOverview.ActiveClients));
    ui->labelEndingSoon->setText(
        tr("<a href=\"soon\">Скоро заканчивается: %1</a>").arg(FOverview.EndingSoon));
    ui->labelBirthdays->setText(tr("Дни рождения сегодня: %1").arg(FOverview.BirthdaysToday));
    ui->labelMoney->setText(tr("Оплаты: %1   Покупки: %2   Сторно: %3   Возвраты: %4")
                                .arg(TDisplayFormat::Money(FOverview.TotalPaymentsIn),
                                     TDisplayFormat::Money(FOverview.TotalPurchases),
                                     TDisplayFormat::Money(FOverview.TotalReversals),
                                     TDisplayFormat::Money(FOverview.TotalReturns)));
}
