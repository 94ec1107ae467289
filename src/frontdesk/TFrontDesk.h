#pragma once

#include "TMoney.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class QTreeWidget;
class QWidget;

// Cell texts and small helpers shared by the front-desk windows.
namespace TFrontDesk {

// The panels of the front-desk windows.
inline const QColor PanelColor(0xFF, 0xF0, 0xCE);

// The moment of ADate at the hours and minutes of ATime.
QDateTime Moment(const QDate &ADate, const QTime &ATime);
// Paints AWidget's background in the panel colour.
void PaintPanel(QWidget *AWidget);

// Sets up a read-only tree list of the account windows: captions, widths (0 leaves the
// default), columns that cannot be moved.
void SetUpTree(QTreeWidget *ATree, const QStringList &ACaptions, const QList<int> &AWidths);

} // namespace TFrontDesk
