#include "TMessageBoxService.h"
#include "TTestMain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <functional>

// The message boxes of the running program: a box that only tells closes with one "OK", a
// question is answered with "Да" or "Нет".
class TestMessageBoxService : public QObject
{
    Q_OBJECT

    // Runs AShow, which opens a message box, and gives the standard buttons the box offered;
    // the box is closed with the first of them.
    static QList<int> Buttons(const std::function<void()> &AShow)
    {
        QList<int> buttons;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton *button : box->buttons()) {
                if (box->standardButton(button) != QMessageBox::NoButton)
                    buttons << box->standardButton(button);
            }
            box->buttons().constFirst()->click();
        });
        AShow();
        return buttons;
    }

private slots:
    void buttons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> ok{QMessageBox::Ok};
        QTest::newRow("error") << 0 << ok;
        QTest::newRow("error with details") << 1 << ok;
        QTest::newRow("warning") << 2 << ok;
        QTest::newRow("information") << 3 << ok;
        QTest::newRow("question") << 4 << QList<int>{QMessageBox::Yes, QMessageBox::No};
    }
    void buttons()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, expected);
        TMessageBoxService messages;
        const QString text = QStringLiteral("Сообщение");
        QList<int> shown = Buttons([&] {
            switch (kind) {
            case 0:
                messages.Error(text);
                break;
            case 1:
                messages.ErrorWithDetails(text, QStringLiteral("подробности"));
                break;
            case 2:
                messages.Warning(text);
                break;
            case 3:
                messages.Information(text);
                break;
            default:
                messages.Confirm(text);
                break;
            }
        });
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
    }
};

TARVELION_TEST_MAIN(TestMessageBoxService)
#include "TestMessageBoxService.moc"
