#pragma once

#include "TCheckTreeList.h"
#include "TDModule.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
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

    // Ticks the first row of an open check-in or check-out window and saves.
    static void TickFirstAndSave(QDialog *ADialog)
    {
        auto *tree = ADialog->findChild<QTreeWidget *>();
        QVERIFY(tree && tree->topLevelItemCount() > 0);
        Toggle(tree, tree->topLevelItem(0));
        Click(ADialog, "buttonSave");
    }

    // What a column's cells need (QTreeView's call is protected; the item view's is public).
    static int ContentWidth(const QTreeView *ATree, int AColumn)
    {
        const QAbstractItemView *view = ATree;
        return view->sizeHintForColumn(AColumn);
    }
    // The visible columns are as wide as their header and cells, and together no wider than
    // the view: nothing is cut and no horizontal scroll bar is needed.
    static bool ColumnsFit(const QTreeView *ATree)
    {
        int total = 0;
        for (int i = 0; i < ATree->header()->count(); ++i) {
            if (ATree->isColumnHidden(i))
                continue;
            const int needed = qMax(ContentWidth(ATree, i), ATree->header()->sectionSizeHint(i));
            if (ATree->columnWidth(i) < needed)
                return false;
            total += ATree->columnWidth(i);
        }
        return total <= ATree->viewport()->width() && !ATree->horizontalScrollBar()->isVisible();
    }
    // "width/needed" of each visible column and the view's width, for a failure's message.
    static QString ColumnWidths(const QTreeView *ATree)
    {
        QStringList widths;
        for (int i = 0; i < ATree->header()->count(); ++i)
            if (!ATree->isColumnHidden(i))
                widths << QStringLiteral("%1/%2")
                              .arg(ATree->columnWidth(i))
                              .arg(qMax(ContentWidth(ATree, i),
                                        ATree->header()->sectionSizeHint(i)));
        return widths.join(' ') + QStringLiteral(" in %1").arg(ATree->viewport()->width());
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
