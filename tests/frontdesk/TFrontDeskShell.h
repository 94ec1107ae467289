#pragma once

#include "TFormMain.h"
#include "TFrontDeskFixture.h"

#include <QAction>
#include <QTemporaryDir>

#include <memory>

// The main window with its dialogs over a front-desk fixture, shown, an operator logged in.
struct TFrontDeskShell
{
    TFrontDeskFixture F;
    QTemporaryDir ProgramDir;
    std::unique_ptr<TFormMain> FormMain;

    bool Open()
    {
        if (!F.Open())
            return false;
        FormMain = std::make_unique<TFormMain>(F.Messages, ProgramDir.path());
        FormMain->SetDModule(&F.Dm);
        FormMain->CreateDialogs();
        TUser user;
        user.Id = CurrentUser.Id;
        FormMain->SetNewCurrentUser(user);
        FormMain->show();
        return QTest::qWaitForWindowExposed(FormMain.get());
    }
    QAction *Action(const char *AName) const
    {
        return FormMain->findChild<QAction *>(QLatin1String(AName));
    }
    // Triggers the action, which opens ADialog modally, with AWhileShown acting on it; false
    // when the dialog did not open.
    bool RunAction(const char *AAction, QDialog *ADialog, const std::function<void()> &AWhileShown)
    {
        return TFrontDeskFixture::Run(
            ADialog,
            [&] {
                Action(AAction)->trigger();
                return true;
            },
            AWhileShown);
    }
};
