#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Mouse and keyboard input as the operator gives it, for the window tests.
namespace TGuiInput {

// Typed key by key; QTest::keyClicks takes Latin-1 only.
inline void TypeText(QWidget *AWidget, const QString &AText)
{
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The field emptied, then AText typed into it key by key.
inline void Retype(QLineEdit *AEdit, const QString &AText)
{
    AEdit->clear();
    TypeText(AEdit, AText);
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

// Runs AExecute, which opens ADialog modally, with AWhileShown acting on the shown dialog;
// false when it never showed. The dialog is closed as cancelled if the test left it open;
// AResult gets what AExecute returned.
inline bool RunModal(QDialog *ADialog, const std::function<bool()> &AExecute,
                     const std::function<void()> &AWhileShown, bool *AResult = nullptr)
{
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, ADialog, [&] {
        if (QApplication::activeModalWidget() != ADialog)
            return;
        shown = true;
        AWhileShown();
        if (ADialog->isVisible())
            ADialog->reject();
    });
    timer.start(0);
    const bool result = AExecute();
    if (AResult)
        *AResult = result;
    return shown;
}

// The same for a dialog that AExecute makes itself: AWhileShown acts on the modal window if it
// is a TDialog.
template<class TDialog>
bool RunModal(const std::function<void()> &AExecute,
              const std::function<void(TDialog *)> &AWhileShown)
{
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        AWhileShown(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start(0);
    AExecute();
    return shown;
}

} // namespace TGuiInput
