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
#include <QDateTimeAxis>
#include <QFont>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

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
// A value axis from 0 to a round number above AMaximum. Whole counts up to a few get a tick
// each: the nice numbers would put halves under labels that show whole numbers.
QValueAxis *ValueAxis(double AMaximum, const char *AFormat)
{
    constexpr int FewCounts = 8;
    auto *axis = new QValueAxis();
    axis->setRange(0, std::max(1.0, AMaximum));
    axis->setLabelFormat(QLatin1String(AFormat));
    const int top = int(std::ceil(std::max(1.0, AMaximum)));
    if (qstrcmp(AFormat, "%d") == 0 && top <= FewCounts) {
        axis->setRange(0, top);
        axis->setTickCount(top + 1);
    } else {
        // Some room above the highest bar, which would otherwise touch the chart's top.
        axis->setRange(0, std::max(1.0, AMaximum) * 1.05);
        axis->applyNiceNumbers();
    }
    return axis;
}

// Many categories side by side: their labels stand upright, else all but the shortest read "…".
void FitCategoryLabels(QBarCategoryAxis *AAxis)
{
    constexpr int MostLevel = 12;
    if (AAxis->count() > MostLevel)
        AAxis->setLabelsAngle(-90);
}

// A name shortened to AChars characters, the cut marked with "…".
QString Shortened(const QString &AName, int AChars)
{
    return AName.size() <= AChars ? AName : AName.left(AChars - 1).trimmed() + QChar(0x2026);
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
    // The hours from the first to the last with a check-in (in the period or its comparison):
    // the night hours of a centre that is closed only narrow the bars.
    int first = 0;
    int last = 23;
    const auto empty = [this](int AHour) {
        return FOverview.VisitsPerHour[AHour] == 0 && FOverview.ComparisonPerHour[AHour] == 0;
    };
    while (first < last && empty(first))
        ++first;
    while (last > first && empty(last))
        --last;
    auto *period = new QBarSet(tr("За период"));
    auto *before = new QLineSeries();
    before->setName(FOverview.From == FOverview.To ? tr("Среднее за 4 недели")
                                                   : tr("Предыдущий период"));
    QStringList hours;
    double maximum = 0;
    for (int h = first; h <= last; ++h) {
        *period << FOverview.VisitsPerHour[h];
        before->append(h - first, FOverview.ComparisonPerHour[h]);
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
    FitCategoryLabels(axis);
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
    // bars of their own. A long period gets lines over a time axis instead: four bars a day
    // over a month are too narrow to tell apart, and so are their days' labels.
    const QStringList names{tr("Оплаты"), tr("Покупки"), tr("Сторно"), tr("Возвраты")};
    const auto amounts = [](const TOverviewDay &ADay) {
        return std::array<double, 4>{ADay.PaymentsIn.ToDouble(), ADay.Purchases.ToDouble(),
                                     ADay.Reversals.ToDouble(), ADay.Returns.ToDouble()};
    };
    constexpr int LongPeriodDays = 14;
    const bool isLong = FOverview.Days.size() > LongPeriodDays;
    double maximum = 0;
    for (const TOverviewDay &day : std::as_const(FOverview.Days)) {
        for (const double amount : amounts(day))
            maximum = std::max(maximum, amount);
    }
    chart->setTitle(maximum > 0 ? tr("Деньги по дням")
                                : tr("Деньги по дням: нет оплат и покупок за период"));
    // Whole roubles; an empty period still gets a readable scale.
    QValueAxis *values = ValueAxis(std::max(100.0, maximum), "%.0f");
    if (isLong) {
        auto *axis = new QDateTimeAxis();
        axis->setFormat(QStringLiteral("dd.MM"));
        axis->setRange(QDateTime(FOverview.From, QTime(0, 0)),
                       QDateTime(FOverview.To, QTime(0, 0)));
        axis->setTickCount(std::min(8, int(FOverview.Days.size())));
        chart->addAxis(axis, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto *line = new QLineSeries();
            line->setName(names.at(i));
            for (const TOverviewDay &day : std::as_const(FOverview.Days))
                line->append(double(QDateTime(day.Day, QTime(0, 0)).toMSecsSinceEpoch()),
                             amounts(day)[i]);
            chart->addSeries(line);
            line->attachAxis(axis);
            line->attachAxis(values);
        }
        return;
    }
    auto *series = new QBarSeries();
    QStringList days;
    // The day of the month where the period lies in one month, else day and month.
    const bool oneMonth = FOverview.From.month() == FOverview.To.month()
                          && FOverview.From.year() == FOverview.To.year();
    for (const TOverviewDay &day : std::as_const(FOverview.Days))
        days << day.Day.toString(oneMonth ? QStringLiteral("d") : QStringLiteral("dd.MM"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto *set = new QBarSet(names.at(i));
        for (const TOverviewDay &day : std::as_const(FOverview.Days))
            *set << amounts(day)[i];
        series->append(set);
    }
    series->setBarWidth(0.9);
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis();
    axis->append(days);
    FitCategoryLabels(axis);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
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
    // The most sold on top: bars are counted from the bottom up. The axis gives the name, cut
    // short so that the amount stays readable, the bar its count.
    // The amount in whole roubles there; the tool tip has it to the kopeck.
    constexpr int NameChars = 16;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const TOverviewSold &sold : std::as_const(FOverview.TopSold)) {
        QString name = sold.Name.isEmpty() ? QStringLiteral("?") : sold.Name;
        name = QStringLiteral("%1 — %2").arg(Shortened(name, NameChars),
                                             russian.toString(qRound64(sold.Amount.ToDouble())));
        while (names.contains(name))
            name += QChar(0x200B);
        names.prepend(name);
        set->insert(0, sold.Count);
        maximum = std::max<double>(maximum, sold.Count);
    }
    auto *series = new QHorizontalBarSeries();
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    // The whole names, counts and amounts under the mouse.
    QStringList tips;
    for (const TOverviewSold &sold : std::as_const(FOverview.TopSold))
        tips.prepend(tr("%1: %2 на %3")
                         .arg(sold.Name)
                         .arg(sold.Count)
                         .arg(TDisplayFormat::Money(sold.Amount)));
    connect(set, &QBarSet::hovered, FSold, [this, tips](bool AInside, int AIndex) {
        FSold->setToolTip(AInside && AIndex >= 0 && AIndex < tips.size() ? tips.at(AIndex)
                                                                         : QString());
    });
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
