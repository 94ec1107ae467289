#pragma once

#include "TFormClients.h"
#include "TFormMain.h"
#include "TFrontDeskFixture.h"
#include "TGridView.h"

#include <QAction>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The main window with its dialogs over a front-desk fixture, as the program puts it together.
// Open gives the usual start: the fixture's rows, the window shown, its operator logged in.
// A test that needs another start opens F (or only F.Db) itself, then calls Build or Show.
struct TFrontDeskShell
{
    TFrontDeskFixture F;
    QTemporaryDir ProgramDir;
    std::unique_ptr<TFormMain> FormMain;

    bool Open() { return F.Open() && Show(); }

    // The main window with its dialogs over the fixture's module, not shown yet; its program
    // folder is AProgramPath, or the shell's own.
    void Build(const QString &AProgramPath = QString())
    {
        FormMain = std::make_unique<TFormMain>(
            F.Messages, AProgramPath.isEmpty() ? ProgramDir.path() : AProgramPath);
        FormMain->SetDModule(&F.Dm);
        FormMain->CreateDialogs();
    }
    // Shows the main window (built first if need be) with the current operator logged in.
    bool Show()
    {
        if (!FormMain)
            Build();
        FormMain->SetNewCurrentUser(CurrentUser);
        FormMain->show();
        return QTest::qWaitForWindowExposed(FormMain.get());
    }

    QAction *Action(const char *AName) const
    {
        return FormMain->findChild<QAction *>(QLatin1String(AName));
    }
    // Triggers the action of a list window and gives the window it opened.
    template<class TWindow = QWidget> TWindow *OpenList(const char *AAction)
    {
        Action(AAction)->trigger();
        return qobject_cast<TWindow *>(FormMain->ListWindow(Action(AAction)));
    }
    // Opens the clients list and clicks the first row, as the operator chooses a client; the
    // list stays open.
    TFormClients *ChooseFirstInList()
    {
        auto *clients = OpenList<TFormClients>("ActionClientsList");
        if (!clients)
            return nullptr;
        auto *view = clients->findChild<TGridView *>();
        const QModelIndex index = view->model()->index(0, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return clients;
    }
    // Triggers the action, which opens ADialog modally, with AWhileShown acting on it; false
    // when the dialog did not open.
    bool RunAction(const char *AAction, QDialog *ADialog, const std::function<void()> &AWhileShown)
    {
        return TGuiInput::RunModal(
            ADialog,
            [&] {
                Action(AAction)->trigger();
                return true;
            },
            AWhileShown);
    }
};
