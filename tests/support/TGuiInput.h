#pragma once

#include <QAbstractItemView>
#include <QString>
#include <QTest>
#include <QWidget>

// Mouse and keyboard input as the operator gives it, for the window tests.
namespace TGuiInput {

// Typed key by key; QTest::keyClicks takes Latin-1 only.
inline void TypeText(QWidget *AWidget, const QString &AText)
{
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A real double click: press and release, then the double-click event.
inline void DoubleClick(QWidget *AWidget, const QPoint &APos)
{
    QTest::mouseClick(AWidget, Qt::LeftButton, {}, APos);
    QTest::mouseDClick(AWidget, Qt::LeftButton, {}, APos);
    QTest::mouseRelease(AWidget, Qt::LeftButton, {}, APos);
}

// A double click on the cell of AView at AIndex.
inline void DoubleClickCell(QAbstractItemView *AView, const QModelIndex &AIndex)
{
    DoubleClick(AView->viewport(), AView->visualRect(AIndex).center());
}

} // namespace TGuiInput
