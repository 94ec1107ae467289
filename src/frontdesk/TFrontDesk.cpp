#include "TFrontDesk.h"

#include <QHeaderView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeWidget>

namespace TFrontDesk {

QDateTime Moment(const QDate &ADate, const QTime &ATime)
{
    return QDateTime(ADate, QTime(ATime.hour(), ATime.minute()));
}

void LimitText(QPlainTextEdit *AEdit, int AMaxLength)
{
    QObject::connect(AEdit, &QPlainTextEdit::textChanged, AEdit, [AEdit, AMaxLength] {
        const QString text = AEdit->toPlainText();
        if (text.size() <= AMaxLength)
            return;
        QTextCursor cursor = AEdit->textCursor();
        const int position = qMin(cursor.position(), AMaxLength);
        AEdit->setPlainText(text.left(AMaxLength));
        cursor = AEdit->textCursor();
        cursor.setPosition(position);
        AEdit->setTextCursor(cursor);
    });
}

void PaintPanel(QWidget *AWidget)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, PanelColor);
    AWidget->setPalette(palette);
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
    for (int i = 0; i < AWidths.size(); ++i)
        if (AWidths.at(i) > 0)
            ATree->setColumnWidth(i, AWidths.at(i));
}

} // namespace TFrontDesk
