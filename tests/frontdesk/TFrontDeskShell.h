#pragma once

#include "TFormClients.h"
#include "TFormMain.h"
#include "TFrontDeskFixture.h"
#include "TGridView.h"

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
    // Opens the clients list and clicks the first row, as the operator chooses a client; the
    // list stays open.
    TFormClients *ChooseFirstInList()
    {
        Action("ActionClientsList")->trigger();
        auto *clients
            = qobject_cast<TFormClients *>(FormMain->ListWindow(Action("ActionClientsList")));
        if (!clients)
            return nullptr;
        auto *view = clients->findChild<TGridView *>();
        const QModelIndex index = view->model()->index(0, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return clients;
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
