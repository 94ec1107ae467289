#pragma once

#include "TFormLogin.h"

#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>

// Answers the login dialog from a script each time it is shown, and remembers what the
// dialog held when it came up. An exhausted script closes the dialog, so no test can hang.
class TLoginScript : public QObject
{
public:
    struct TAnswer
    {
        QString Login; // a null login leaves the field as it is
        QString Password;
        bool Confirm = true;
    };

    TLoginScript(TFormLogin *ADialog, QList<TAnswer> AAnswers)
        : FDialog(ADialog)
        , FAnswers(std::move(AAnswers))
    {
        FDialog->installEventFilter(this);
    }

    QStringList SeenLogins;
    QStringList SeenPasswords;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched == FDialog && AEvent->type() == QEvent::Show) {
            SeenLogins << Field("editLogin")->text();
            SeenPasswords << Field("editPassword")->text();
            QMetaObject::invokeMethod(
                this, [this] { Answer(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLineEdit *Field(const char *AName) const
    {
        return FDialog->findChild<QLineEdit *>(QLatin1String(AName));
    }
    void Answer()
    {
        if (FAnswers.isEmpty()) {
            FDialog->reject();
            return;
        }
        const TAnswer answer = FAnswers.takeFirst();
        if (!answer.Login.isNull()) {
            Field("editLogin")->clear();
            QTest::keyClicks(Field("editLogin"), answer.Login);
        }
        QTest::keyClicks(Field("editPassword"), answer.Password);
        auto *button
            = FDialog->findChild<QPushButton *>(answer.Confirm ? "buttonLogin" : "buttonClose");
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TFormLogin *FDialog;
    QList<TAnswer> FAnswers;
};
