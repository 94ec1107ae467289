#pragma once

#include "../data/TSalesFixture.h"

#include "TCheckTreeList.h"
#include "TDModule.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

// A fresh database with a module on a clock the test moves, the recorder of messages and the
// rows a front-desk test starts from.
struct TFrontDeskFixture
{
    TTestDatabase Db;
    TDModule Dm;
    TMessageRecorder Messages;
    QDateTime Clock = QDateTime(QDate(2026, 3, 2), QTime(10, 15, 30));
    std::unique_ptr<TSalesFixture> Rows;

    bool Open()
    {
        Dm.SetClock([this] { return Clock; });
        if (!Db.Open(Dm))
            return false;
        Rows = std::make_unique<TSalesFixture>(Dm);
        return true;
    }

    // A new active client who becomes the current one, read as a click in the clients list does.
    int Client(const QString &ALastName, TMoney ASumma)
    {
        const int id = Rows->AddClient(ALastName, ASumma, QStringLiteral("Анна"),
                                       QStringLiteral("Павловна"));
        CurrentClient = Dm.GetClientById(id);
        return id;
    }

    // Runs AExecute, which opens AForm modally, with AWhileShown acting on the shown window;
    // false when the window never showed. The window is closed as cancelled if the test left
    // it open.
    static bool Run(QDialog *AForm, const std::function<bool()> &AExecute,
                    const std::function<void()> &AWhileShown, bool *AResult = nullptr)
    {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, AForm, [&] {
            if (QApplication::activeModalWidget() != AForm)
                return;
            shown = true;
            AWhileShown();
            if (AForm->isVisible())
                AForm->reject();
        });
        timer.start(0);
        const bool result = AExecute();
        if (AResult)
            *AResult = result;
        return shown;
    }

    // Ticks or clears a row's check box from the keyboard, as the operator does.
    static void Toggle(QTreeWidget *ATree, QTreeWidgetItem *AItem)
    {
        ATree->setCurrentItem(AItem, 0);
        QTest::keyClick(ATree, Qt::Key_Space);
    }

    static void Click(QWidget *AForm, const char *AButton)
    {
        QTest::mouseClick(AForm->findChild<QPushButton *>(QLatin1String(AButton)), Qt::LeftButton);
    }

    // The texts of a column over the top-level rows.
    static QStringList Column(const QTreeWidget *ATree, int AColumn)
    {
        QStringList texts;
        for (int i = 0; i < ATree->topLevelItemCount(); ++i)
            texts << ATree->topLevelItem(i)->text(AColumn);
        return texts;
    }
};
