#pragma once

#include "TListWindowRegistry.h"
#include "TRecords.h"

#include <QDomDocument>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QProgressBar;
class TCardScanner;
class TDModule;
class TEditActions;
class TFormClient;
class TFormClientIn;
class TFormClientOut;
class TFormClientPayments;
class TFormClientServices;
class TFormClientVisits;
class TFormKiosk;
class TFormLogin;
class TFormPayment;
class TFormPacket;
class TFormPrint;
class TFormRoom;
class TFormService;
class TFormServiceSelect;
class TFormUser;
class TMessageService;
class TNavigationPane;
class TWindowArranger;

namespace Ui {
class TFormMain;
}

// The main MDI frame: the action list, menus, tool bars, navigation pane and status bar, the
// current client and the logged-in operator. It lives for the whole run.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Fills ConfigData from AProgramPath (the executable's folder when empty) and writes or loads
    // the placeholder "config.xml" there, or in the user's settings folder when the program's
    // folder cannot be written; no client is current afterwards.
    explicit TFormMain(TMessageService &AMessages, const QString &AProgramPath = QString(),
                       QWidget *AParent = nullptr);
    ~TFormMain() override;

    // The data module comes into being after the main window, so it is handed over later.
    // Its lost connection and the progress of the day's archive are shown from then on.
    void SetDModule(TDModule *ADModule);
    TDModule *DModule() const { return FDModule; }
    TMessageService &Messages() const { return FMessages; }

    // Creates the dialogs, hidden, in the program's fixed order. Needs the data module.
    void CreateDialogs();
    // The dialogs in the order they were created.
    const QList<QWidget *> &Dialogs() const { return FDialogs; }
    TFormLogin *FormLogin() const { return FFormLogin; }
    TFormClient *FormClient() const { return FFormClient; }
    TFormRoom *FormRoom() const { return FFormRoom; }
    TFormService *FormService() const { return FFormService; }
    TFormPacket *FormPacket() const { return FFormPacket; }
    TFormPayment *FormPayment() const { return FFormPayment; }
    TFormServiceSelect *FormServiceSelect() const { return FFormServiceSelect; }
    TFormClientServices *FormClientServices() const { return FFormClientServices; }
    TFormClientVisits *FormClientVisits() const { return FFormClientVisits; }
    TFormClientPayments *FormClientPayments() const { return FFormClientPayments; }
    TFormClientIn *FormClientIn() const { return FFormClientIn; }
    TFormClientOut *FormClientOut() const { return FFormClientOut; }
    TFormUser *FormUser() const { return FFormUser; }
    TFormPrint *FormPrint() const { return FFormPrint; }

    // Shows AClient (already stored in CurrentClient) and sets the client actions to match.
    void SetNewCurrentClient(const TClient &AClient);
    // Shows the logged-in operator and whether the users list is offered.
    void SetNewCurrentUser(const TUser &AUser);
    // Reads CurrentClient again after a dialog changed it (payment, purchase, visit, edit).
    void RefreshCurrentClient();
    // Shows in the status bar how many clients are inside now.
    void UpdateInsideCount();

    // A pass card scanned, or its code typed into "Пропуск:": the client becomes current and is
    // checked out when inside, else checked in. An unknown card, an inactive client and one
    // with nothing to use are told so, and nothing changes.
    void ScanCard(const QString &ACode);
    // Recognises the scanner when another widget has the focus; switched off until the program
    // switches it on.
    TCardScanner *CardScanner() const { return FCardScanner; }

    // The kiosk's start (--kiosk): the login is asked without the main window, only the kiosk's
    // operator is let in, and cancelling it ends the program.
    void StartKioskLogin();
    // The kiosk window while the kiosk's operator is logged in; nullptr otherwise.
    TFormKiosk *FormKiosk() const { return FFormKiosk.get(); }

    // Runs AHandler; an error that escapes it is shown in the standard error box.
    void RunGuarded(const std::function<void()> &AHandler);

    // The list windows: MDI children made on demand, at most one per action. A window is
    // registered once with the action that opens it; RefreshTable is called on refreshes.
    template<class TWindow>
    void RegisterListWindow(QAction *AAction, std::function<TWindow *()> ACreate)
    {
        FListWindows->Register<TWindow>(AAction, std::move(ACreate));
    }
    // Creates the window of AAction when none is open, else brings the open one to the front.
    QWidget *OpenListWindow(QAction *AAction) { return FListWindows->Open(AAction); }
    // The open window of AAction, or nullptr.
    QWidget *ListWindow(QAction *AAction) const { return FListWindows->Window(AAction); }
    // Calls RefreshTable of the window of AAction when it is open.
    void RefreshListWindow(QAction *AAction) { FListWindows->Refresh(AAction); }
    // After a dialog changed the current client: its record and the clients list.
    void AfterClientChanged();

    // The actions of the main window in their fixed order.
    const QList<QAction *> &ActionManagerMain() const { return FActionManagerMain; }
    QMdiArea *MdiArea() const;
    TNavigationPane *NavigationPane() const;
    const QDomDocument &XMLDocumentCfg() const { return FXMLDocumentCfg; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CreateClientBox();
    void CreateCardField();
    void CreateNavigationPane();
    void CreateStatusBar();
    void SetUpToolBars();
    void ConnectActions();
    void LoadConfig(const QString &AProgramPath);

    void ActionUserLoginExecute();
    void ActionHelpAboutExecute();
    void ActionPaymentNewExecute();
    void ActionClientInExecute();
    void ActionClientOutExecute();
    void ActionClientBuyServiceExecute();
    void ActionClientPrintCardExecute();
    void ActionClientFreezeExecute();
    // Whether a client is chosen; says so when none is.
    bool ClientChosen();
    // After the check-in or check-out window: what it changed is read again.
    void AfterVisitDialog(bool AChanged);
    // The kiosk's operator logged in: the kiosk takes the screen instead of this window, and
    // the program ends when an administrator leaves it.
    void StartKiosk();

    std::unique_ptr<Ui::TFormMain> ui;
    // Destroyed before the child widgets, so that no signal of theirs reaches these.
    std::unique_ptr<TEditActions> FEditActions;
    std::unique_ptr<TWindowArranger> FWindowArranger;
    std::unique_ptr<TListWindowRegistry> FListWindows;
    TMessageService &FMessages;
    TDModule *FDModule = nullptr;
    QDomDocument FXMLDocumentCfg;
    QLabel *FLabelClientSelected = nullptr;
    QLabel *FLabelBirthday = nullptr;
    QLineEdit *FEditCard = nullptr;
    TCardScanner *FCardScanner = nullptr;
    QLabel *FStatusUser = nullptr;
    QLabel *FStatusInside = nullptr;
    QProgressBar *FBackupBar = nullptr;
    QList<QAction *> FActionManagerMain;
    QList<QWidget *> FDialogs;
    TFormLogin *FFormLogin = nullptr;
    TFormClient *FFormClient = nullptr;
    TFormRoom *FFormRoom = nullptr;
    TFormService *FFormService = nullptr;
    TFormPacket *FFormPacket = nullptr;
    TFormPayment *FFormPayment = nullptr;
    TFormServiceSelect *FFormServiceSelect = nullptr;
    TFormClientServices *FFormClientServices = nullptr;
    TFormClientVisits *FFormClientVisits = nullptr;
    TFormClientPayments *FFormClientPayments = nullptr;
    TFormClientIn *FFormClientIn = nullptr;
    TFormClientOut *FFormClientOut = nullptr;
    TFormUser *FFormUser = nullptr;
    TFormPrint *FFormPrint = nullptr;
    bool FShown = false;
    bool FLoginRunning = false;
    bool FKioskOnly = false;
    std::unique_ptr<TFormKiosk> FFormKiosk;
};
