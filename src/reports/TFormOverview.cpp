#include "TFormOverview.h"

#include "ui_TFormOverview.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEnterApplies.h"
#include "TMessageService.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFont>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTextDocument>
#include <QValueAxis>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

const QString ReversedPeriodText
    = QStringLiteral("Начало периода позже его конца: выберите даты по порядку.");

// The width a name may take on a line of an axis label before it goes on to the next line.
constexpr int NameLineWidth = 130;
// The width a sold name takes on its line before it is cut short; the tool tip has it whole.
constexpr int SoldNameWidth = 110;
// Room between the labels of neighbouring categories, and beside an axis' labels.
constexpr int LabelGap = 10;
// What a label takes beyond its text: the margins of its text and the padding of the axis.
constexpr int LabelRoom = 16;
// The labels beside a chart take at most this part of its width; longer ones are cut short.
constexpr double MostAxisPart = 0.4;
// The room around a chart's plot, title and legend.
const QMargins ChartMargins(6, 6, 6, 6);
// The least plot a chart draws its bars in.
constexpr int LeastPlotWidth = 160;
constexpr int LeastPlotHeight = 75;

QChartView *NewChart(const QString &AName, const QString &ATitle, QWidget *AParent)
{
    auto *chart = new QChart();
    chart->setTitle(ATitle);
    chart->setMargins(ChartMargins);
    auto *view = new QChartView(chart, AParent);
    view->setObjectName(AName);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A new, empty chart in AView in place of the one drawn before: axes taken off a chart that
// keeps being drawn leave their labels behind.
QChart *Clear(QChartView *AView)
{
    QChart *old = AView->chart();
    auto *chart = new QChart();
    chart->setTitle(old->title());
    chart->setMargins(ChartMargins);
    AView->setChart(chart);
    delete old;
    return chart;
}

// A value axis from 0 to a round number above AMaximum. Whole counts up to a few get a tick
// each: the nice numbers would put halves under labels that show whole numbers.
QValueAxis *CountAxis(double AMaximum)
{
    constexpr int FewCounts = 8;
    auto *axis = new QValueAxis();
    axis->setLabelFormat(QStringLiteral("%d"));
    const int top = int(std::ceil(std::max(1.0, AMaximum)));
    if (top <= FewCounts) {
        axis->setRange(0, top);
        axis->setTickCount(top + 1);
    } else {
        // Some room above the highest bar, which would otherwise touch the chart's top.
        axis->setRange(0, std::max(1.0, AMaximum) * 1.05);
        axis->applyNiceNumbers();
    }
    return axis;
}

// A money axis from 0 to a round amount above AMaximum, a few steps of 1, 2, 2.5 or 5 times a
// power of ten, labelled as money is written everywhere in the program ("30 000,00").
QCategoryAxis *MoneyAxis(double AMaximum)
{
    constexpr int MostSteps = 5;
    // Some room above the highest bar; an empty period still gets a readable scale.
    const double top = std::max(100.0, AMaximum) * 1.05;
    const double power = std::pow(10.0, std::floor(std::log10(top / MostSteps)));
    double step = power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = power * factor;
        if (top / step <= MostSteps)
            break;
    }
    const int steps = int(std::ceil(top / step));
    auto *axis = new QCategoryAxis();
    axis->setRange(0, steps * step);
    axis->setStartValue(0);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 1; i <= steps; ++i)
        axis->append(TDisplayFormat::Money(TMoney::FromDouble(i * step)), i * step);
    return axis;
}

// AName for an axis label: its words on lines no wider than NameLineWidth (a longer word keeps
// a line of its own).
QStringList NameLines(const QString &AName, const QFontMetrics &AMetrics)
{
    QStringList lines;
    QString line;
    for (const QString &word : AName.split(QChar(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QChar(' ') + word;
        if (!line.isEmpty() && AMetrics.horizontalAdvance(longer) > NameLineWidth) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// ALines as one label; escaped, as the labels are rich text.
QString Label(const QStringList &ALines)
{
    QStringList escaped;
    for (const QString &line : ALines)
        escaped << line.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

int Widest(const QStringList &ATexts, const QFontMetrics &AMetrics)
{
    int widest = 0;
    for (const QString &text : ATexts)
        widest = std::max(widest, AMetrics.horizontalAdvance(text));
    return widest;
}

// The room the rich-text labels ALabels take on a vertical axis, as the chart lays them out:
// the widest of them, and a height for each category as the highest needs (the categories share
// the axis evenly).
QSize StackedSize(const QStringList &ALabels, const QFont &AFont)
{
    QSizeF most;
    for (const QString &label : ALabels) {
        QTextDocument document;
        document.setDefaultFont(AFont);
        document.setHtml(label);
        most = most.expandedTo(document.size());
    }
    return QSize(int(std::ceil(most.width())) + LabelGap,
                 int(ALabels.size()) * (int(std::ceil(most.height())) + LabelGap));
}

// Gives AView the least size at which its title, legend and axis labels read whole: APlot for
// the bars, ALeft and ABottom for the labels of the axes beside and under them. Below it the
// window scrolls instead of cutting the labels short.
void SetLeastSize(QChartView *AView, QSize APlot, int ALeft, int ABottom)
{
    QChart *chart = AView->chart();
    const QFontMetrics title(chart->titleFont());
    const QFontMetrics legend(chart->legend()->font());
    int legendWidth = 0;
    const bool hasLegend = chart->legend()->isVisible() && !chart->series().isEmpty();
    if (hasLegend) {
        for (const QLegendMarker *marker : chart->legend()->markers())
            legendWidth += legend.horizontalAdvance(marker->label()) + 3 * legend.height();
    }
    const QMargins margins = chart->margins();
    const int frame = 2 * LabelGap;
    const int width = std::max({APlot.width() + ALeft + LabelGap,
                                int(std::ceil((ALeft + LabelRoom) / MostAxisPart)),
                                title.horizontalAdvance(chart->title()) + frame, legendWidth})
                      + margins.left() + margins.right() + frame;
    const int height = APlot.height() + ABottom + title.lineSpacing() * 3 / 2
                       + (hasLegend ? legend.lineSpacing() * 3 / 2 : 0) + margins.top()
                       + margins.bottom() + frame;
    AView->setMinimumSize(width, height);
}

// Bars side by side on AAxis, each at its index, under ALabels: every one where they fit side by
// side, else every second, third... (those where AFirst and the index add up to a multiple of
// the step), chosen anew whenever the plot changes its size: cut short, they would read "…".
void LabelEvery(QChart *AChart, QCategoryAxis *AAxis, const QStringList &ALabels, int AFirst)
{
    AAxis->setRange(-0.5, double(ALabels.size()) - 0.5);
    AAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    AAxis->setGridLineVisible(false);
    const int need = Widest(ALabels, QFontMetrics(AAxis->labelsFont())) + LabelRoom;
    auto step = std::make_shared<int>(0);
    const auto relabel = [AAxis, ALabels, AFirst, need, step](const QRectF &AArea) {
        if (AArea.width() <= 0 || ALabels.isEmpty())
            return;
        const double each = AArea.width() / double(ALabels.size());
        int next = 1;
        for (const int candidate : {1, 2, 3, 4, 6, 8, 12}) {
            next = candidate;
            if (candidate * each >= need)
                break;
        }
        if (next == *step)
            return;
        *step = next;
        for (const QString &label : AAxis->categoriesLabels())
            AAxis->remove(label);
        // A label takes the room of the categories since the one before it: the first as much.
        bool first = true;
        for (qsizetype i = 0; i < ALabels.size(); ++i) {
            if ((AFirst + i) % next != 0)
                continue;
            if (first)
                AAxis->setStartValue(double(i - next));
            first = false;
            AAxis->append(ALabels.at(i), double(i));
        }
    };
    QObject::connect(AChart, &QChart::plotAreaChanged, AAxis, relabel);
    relabel(AChart->plotArea());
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
    // The rooms and the ten sold most, a line for each, above the two charts over days and
    // hours.
    ui->layoutCharts->addWidget(FRooms, 0, 0);
    ui->layoutCharts->addWidget(FSold, 0, 1);
    ui->layoutCharts->addWidget(FHours, 1, 0);
    ui->layoutCharts->addWidget(FMoney, 1, 1);
    ui->layoutCharts->setColumnStretch(0, 1);
    ui->layoutCharts->setColumnStretch(1, 1);
    ui->layoutCharts->setRowStretch(0, 3);
    ui->layoutCharts->setRowStretch(1, 2);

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
    // Enter in a date box shows the period typed, as in the lists' filters.
    TEnterApplies::Install(ui->panelTop, [this] { RefreshTable(); });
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
    if (FOverview.Rooms.isEmpty()) {
        SetLeastSize(FRooms, {LeastPlotWidth, LeastPlotHeight}, 0, 0);
        return;
    }
    auto *inside = new QBarSet(tr("Сейчас"));
    auto *free = new QBarSet(tr("Свободно"));
    QStringList names;
    double maximum = 0;
    // The axis goes on first: the chart's theme gives its labels their font.
    auto *axis = new QBarCategoryAxis();
    chart->addAxis(axis, Qt::AlignLeft);
    const QFontMetrics metrics(axis->labelsFont());
    for (const TOverviewRoom &room : std::as_const(FOverview.Rooms)) {
        const QStringList name = NameLines(room.Name, metrics);
        QString label = Label(name);
        while (names.contains(label))
            label += QChar(0x200B);
        names.prepend(label);
        inside->insert(0, room.Inside);
        free->insert(0, std::max(0, room.Volume - room.Inside));
        maximum = std::max<double>(maximum, std::max(room.Volume, room.Inside));
    }
    // Stacked: how many are in, and what is left of the capacity.
    auto *stacked = new QHorizontalStackedBarSeries();
    stacked->append(inside);
    stacked->append(free);
    chart->addSeries(stacked);
    axis->append(names);
    stacked->attachAxis(axis);
    QValueAxis *values = CountAxis(maximum);
    chart->addAxis(values, Qt::AlignBottom);
    stacked->attachAxis(values);
    const QSize labels = StackedSize(names, axis->labelsFont());
    SetLeastSize(FRooms, {LeastPlotWidth, std::max(LeastPlotHeight / 2, labels.height())},
                 labels.width(), metrics.lineSpacing() + LabelGap);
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
    // The hours under their bars, as many as fit side by side.
    auto *axis = new QCategoryAxis();
    chart->addAxis(axis, Qt::AlignBottom);
    bars->attachAxis(axis);
    before->attachAxis(axis);
    LabelEvery(chart, axis, hours, first);
    QValueAxis *values = CountAxis(maximum);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    before->attachAxis(values);
    const QFontMetrics metrics(axis->labelsFont());
    SetLeastSize(FHours, {LeastPlotWidth, LeastPlotHeight},
                 metrics.horizontalAdvance(QString::number(qCeil(values->max()))) + LabelGap,
                 metrics.lineSpacing() + LabelGap);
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
    constexpr int MostDateTicks = 8;
    constexpr int FewDateTicks = 4;
    const bool isLong = FOverview.Days.size() > LongPeriodDays;
    double maximum = 0;
    for (const TOverviewDay &day : std::as_const(FOverview.Days)) {
        for (const double amount : amounts(day))
            maximum = std::max(maximum, amount);
    }
    chart->setTitle(maximum > 0 ? tr("Деньги по дням")
                                : tr("Деньги по дням: нет оплат и покупок за период"));
    QCategoryAxis *values = MoneyAxis(maximum);
    chart->addAxis(values, Qt::AlignLeft);
    const QFontMetrics metrics(values->labelsFont());
    const int valuesWidth = Widest(values->categoriesLabels(), metrics) + LabelGap;
    if (isLong) {
        auto *axis = new QDateTimeAxis();
        axis->setFormat(QStringLiteral("dd.MM"));
        axis->setRange(QDateTime(FOverview.From, QTime(0, 0)),
                       QDateTime(FOverview.To, QTime(0, 0)));
        chart->addAxis(axis, Qt::AlignBottom);
        // As many dates as fit side by side.
        const int dateWidth = metrics.horizontalAdvance(QStringLiteral("00.00")) + 2 * LabelGap;
        const int days = int(FOverview.Days.size());
        const auto retick
            = [axis, dateWidth, most = std::min(MostDateTicks, days)](const QRectF &AArea) {
                  axis->setTickCount(std::clamp(int(AArea.width()) / dateWidth, 2, most));
              };
        connect(chart, &QChart::plotAreaChanged, axis, retick);
        axis->setTickCount(std::min(FewDateTicks, days));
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
        SetLeastSize(
            FMoney,
            {std::max(LeastPlotWidth,
                      axis->tickCount()
                          * (metrics.horizontalAdvance(QStringLiteral("00.00")) + 2 * LabelGap)),
             LeastPlotHeight},
            valuesWidth, metrics.lineSpacing() + LabelGap);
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
    // The days under their bars, as many as fit side by side.
    auto *axis = new QCategoryAxis();
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    series->attachAxis(values);
    LabelEvery(chart, axis, days, 0);
    SetLeastSize(FMoney, {LeastPlotWidth, LeastPlotHeight}, valuesWidth,
                 metrics.lineSpacing() + LabelGap);
}

void TFormOverview::UpdateSold()
{
    QChart *chart = Clear(FSold);
    chart->legend()->hide();
    if (FOverview.TopSold.isEmpty()) {
        chart->setTitle(tr("Продано больше всего: нет продаж за период"));
        SetLeastSize(FSold, {LeastPlotWidth, LeastPlotHeight}, 0, 0);
        return;
    }
    chart->setTitle(tr("Продано больше всего"));
    auto *set = new QBarSet(tr("Продано"));
    QStringList names;
    double maximum = 0;
    // The axis goes on first: the chart's theme gives its labels their font.
    auto *axis = new QBarCategoryAxis();
    chart->addAxis(axis, Qt::AlignLeft);
    const QFontMetrics metrics(axis->labelsFont());
    // The most sold on top: bars are counted from the bottom up. Each has a line of its own:
    // the name beside the bar, cut short when too long, the money at its end; the tool tip
    // gives them whole.
    QStringList amounts;
    for (const TOverviewSold &sold : std::as_const(FOverview.TopSold)) {
        const QString whole = sold.Name.isEmpty() ? QStringLiteral("?") : sold.Name;
        QString name = Label({metrics.elidedText(whole, Qt::ElideRight, SoldNameWidth)});
        while (names.contains(name))
            name += QChar(0x200B);
        names.prepend(name);
        QString amount = TDisplayFormat::Money(sold.Amount);
        while (amounts.contains(amount))
            amount += QChar(0x200B);
        amounts.prepend(amount);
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
    axis->append(names);
    series->attachAxis(axis);
    auto *money = new QBarCategoryAxis();
    chart->addAxis(money, Qt::AlignRight);
    money->append(amounts);
    money->setGridLineVisible(false);
    series->attachAxis(money);
    QValueAxis *values = CountAxis(maximum);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    const QSize labels = StackedSize(names, axis->labelsFont());
    const QSize moneyLabels = StackedSize(amounts, money->labelsFont());
    // The labels on both sides share the part of the chart's width that labels may take.
    SetLeastSize(FSold, {LeastPlotWidth, std::max(labels.height(), moneyLabels.height())},
                 labels.width() + LabelRoom + moneyLabels.width(),
                 metrics.lineSpacing() + LabelGap);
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
