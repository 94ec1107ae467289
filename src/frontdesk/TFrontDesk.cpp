/*
 * Small helpers shared by the front-desk windows. They build a moment from separate date and time
 * editors, paint panel backgrounds, and set up read-only tree lists with fixed columns.
 */
#include "TFrontDesk.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeWidget>

namespace TFrontDesk {

QDateTime Moment(const QDate &ADate, const QTime &ATime)
{
    // Seconds and milliseconds are dropped, so 14:35:59.800 becomes 14:35:00.
    return QDateTime(ADate, QTime(ATime.hour(), ATime.minute()));
}

void PaintPanel(QWidget *AWidget)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, PanelColor);
    AWidget->setPalette(palette);
    // Without auto-fill, the Window colour set above would not be painted behind the panel.
    AWidget->setAutoFillBackground(true);
}

void SetUpTree(QTreeWidget *ATree, const QStringList &ACaptions, const QList<int> &AWidths)
{
    ATree->setColumnCount(int(ACaptions.size()));
    ATree->setHeaderLabels(ACaptions);
    ATree->header()->setSectionsMovable(false);
    ATree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ATree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ATree->setAllColumnsShowFocus(true);
    // A width of zero or less keeps Qt's default width for that column.
    for (int i = 0; i < AWidths.size(); ++i)
        if (AWidths.at(i) > 0)
            ATree->setColumnWidth(i, AWidths.at(i));
}

} // namespace TFrontDesk
