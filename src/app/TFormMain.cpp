/*
 * Is the program's MDI main window. The constructor builds the client box, tool bars, card field,
 * navigation pane and status bar, then connects each action through RunGuarded so that an
 * exception becomes a message instead of escaping. CurrentClient and CurrentUser are the shared
 * state: SetNewCurrentClient and SetNewCurrentUser enable or show actions from them, and
 * AfterClientChanged reloads the client and the open lists after a dialog changes data.
 * CreateDialogs does nothing until a data module is set with SetDModule. The login is queued after
 * the first show or by StartKioskLogin, and a kiosk-role login replaces this window with
 * TFormKiosk.
 */
#include "TFormMain.h"
#include "ui_TFormMain.h"

#include "TCardScanDecision.h"
#include "TCardScanner.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TEditActions.h"
#include "TFormAbout.h"
#include "TFormClient.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFormClients.h"
#include "TFormFreeze.h"
#include "TFormKiosk.h"
#include "TFormLogin.h"
#include "TFormPacket.h"
#include "TFormPayment.h"
#include "TFormPrint.h"
#include "TFormRoom.h"
#include "TFormService.h"
#include "TFormServiceSelect.h"
#include "TFormUser.h"
#include "TIconTheme.h"
#include "TMessageService.h"
#include "TNavigationPane.h"
#include "TWindowArranger.h"
#include "TXMLConfig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Shown in the client box whenever no client is selected.
const char *const NoClientText = "Клиент не выбран";

// The Id check keeps an empty user from counting as an administrator whatever its Role holds.
bool IsAdministrator(const TUser &AUser)
{
    return AUser.Id > 0 && AUser.Role == TRole::Administrator;
}

} // namespace

TFormMain::TFormMain(TMessageService &AMessages, const QString &AProgramPath, QWidget *AParent)
    : QMainWindow(AParent)
    , ui(std::make_unique<Ui::TFormMain>())
    , FMessages(AMessages)
{
    EnsureIconTheme();
    ui->setupUi(this);
    // Adding these actions to the window keeps their shortcuts working even when no menu or button
    // shows them.
    FActionManagerMain << ui->ActionClientsList << ui->ActionServicesList << ui->ActionPacketsList
                       << ui->ActionRoomsList << ui->ActionOrdersList << ui->ActionPaymentsList
                       << ui->ActionClientNew << ui->ActionFileExit << ui->EditCopy1 << ui->EditCut1
                       << ui->EditPaste1 << ui->EditDelete1 << ui->EditUndo1 << ui->WindowCascade1
                       << ui->WindowTileHorizontal1 << ui->WindowTileVertical1 << ui->WindowArrange1
                       << ui->WindowMinimizeAll1 << ui->WindowClose1 << ui->ActionRoomNew
                       << ui->ActionServiceNew << ui->ActionPacketNew << ui->ActionClientIn
                       << ui->ActionClientOut << ui->ActionPaymentNew << ui->ActionClientBuyService
                       << ui->ActionClientPrintCard << ui->ActionUserLogin << ui->ActionUserList
                       << ui->ActionActionLog << ui->ActionReportService;
    // Actions bound to no menu or button still need a home for their shortcuts.
    addActions(FActionManagerMain);
    // ActionClientsInside is not in FActionManagerMain and so is added on its own.
    addAction(ui->ActionClientsInside);

    // The client box is added before the card field, so the card label and field follow it on the
    // client tool bar. SetUpToolBars skips the box because it is not a tool button.
    CreateClientBox();
    SetUpToolBars();
    CreateCardField();
    CreateNavigationPane();
    CreateStatusBar();
    // The window arranger must exist before FListWindows, which keeps a reference to it;
    // ConnectActions runs before the program windows are registered.
    FEditActions = std::make_unique<TEditActions>(ui->EditCopy1, ui->EditCut1, ui->EditPaste1,
                                                  ui->EditDelete1, ui->EditUndo1);
    FWindowArranger = std::make_unique<TWindowArranger>(
        ui->MdiArea, ui->WindowCascade1, ui->WindowTileHorizontal1, ui->WindowTileVertical1,
        ui->WindowArrange1, ui->WindowMinimizeAll1, ui->WindowClose1);
    FListWindows = std::make_unique<TListWindowRegistry>(*FWindowArranger);
    ConnectActions();
    FListWindows->RegisterProgramWindows(*this, *ui);

    // The client area is 1199 x 607; the menu bar sits above it.
    resize(1199, 607 + ui->MainMenu->sizeHint().height());

    // The config is loaded after the widgets exist. Setting an Id of 0 then runs the no-client
    // branch, which disables the client actions.
    LoadConfig(AProgramPath);
    CurrentClient.Id = 0;
    SetNewCurrentClient(CurrentClient);
}

TFormMain::~TFormMain() = default;

void TFormMain::LoadConfig(const QString &AProgramPath)
{
    // An empty AProgramPath means the application's own folder. ProgramPath always ends with '/'.
    const QString folder
        = AProgramPath.isEmpty() ? QCoreApplication::applicationDirPath() : AProgramPath;
    ConfigData.ProgramPath = QDir(folder).absolutePath() + QLatin1Char('/');
    // These defaults are set before the guarded block, so a failure inside it leaves the config
    // path at the program folder and DataFilePath empty.
    ConfigData.XMLConfigFileName = QStringLiteral("config.xml");
    ConfigData.XMLConfigFilePath = ConfigData.ProgramPath;
    ConfigData.DataFilePath.clear();
    RunGuarded([this] {
        // Inside the guard, ConfigFolder may put the config somewhere other than the program
        // folder; a warning from loading is shown without stopping the load.
        ConfigData.XMLConfigFilePath = ConfigFolder(ConfigData.ProgramPath);
        const QString warning = LoadXMLConfig(
            ConfigData.XMLConfigFilePath + ConfigData.XMLConfigFileName, FXMLDocumentCfg);
        if (!warning.isEmpty())
            FMessages.Warning(warning);
        ConfigData.DataFilePath = ConfigDatabaseLocation(FXMLDocumentCfg);
    });
}

// Without a data module the dialog pointers all stay null, and every handler checks them before
// use.
void TFormMain::CreateDialogs()
{
    // Every dialog of the program is created here, hidden, in this order:
    // TFormClient, TFormRoom, TFormService, TFormPacket, TFormPayment, TFormServiceSelect,
    // TFormClientServices, TFormClientVisits, TFormClientPayments, TFormClientIn, TFormPrint,
    // TFormClientOut, TFormLogin, TFormUser. Each joins at its place as it is written.
    if (!FDModule)
        return;
    // add returns its argument with its own type, so each typed dialog member is assigned while
    // FDialogs collects them all. Each dialog is parented to this window, which deletes it.
    const auto add = [this](auto *ADialog) {
        FDialogs << ADialog;
        return ADialog;
    };
    FFormClient = add(new TFormClient(*FDModule, FMessages, this));
    FFormRoom = add(new TFormRoom(*FDModule, FMessages, this));
    FFormService = add(new TFormService(*FDModule, FMessages, this));
    FFormPacket = add(new TFormPacket(*FDModule, FMessages, this));
    FFormPayment = add(new TFormPayment(*FDModule, FMessages, this));
    FFormServiceSelect = add(new TFormServiceSelect(*FDModule, FMessages, this));
    FFormClientServices = add(new TFormClientServices(*FDModule, FMessages, this));
    FFormClientVisits = add(new TFormClientVisits(*FDModule, FMessages, this));
    FFormClientPayments = add(new TFormClientPayments(*FDModule, FMessages, this));
    FFormClientIn = add(new TFormClientIn(*FDModule, FMessages, this));
    FFormPrint = add(new TFormPrint(*FDModule, FMessages, this));
    FFormClientOut = add(new TFormClientOut(*FDModule, FMessages, this));
    FFormLogin = add(new TFormLogin(*FDModule, this));
    FFormUser = add(new TFormUser(*FDModule, FMessages, this));
}

QMdiArea *TFormMain::MdiArea() const
{
    return ui->MdiArea;
}

TNavigationPane *TFormMain::NavigationPane() const
{
    return ui->NavigationPane;
}

void TFormMain::CreateClientBox()
{
    // The box has a fixed 300 x 28 size, so a long name cannot widen the tool bar.
    auto *box = new QFrame(ui->toolBarClient);
    box->setObjectName(QStringLiteral("PanelClientSelected"));
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setFixedSize(300, 28);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    FLabelClientSelected = new QLabel(QString::fromUtf8(NoClientText), box);
    FLabelClientSelected->setObjectName(QStringLiteral("LabelClientSelected"));
    FLabelClientSelected->setAlignment(Qt::AlignCenter);
    layout->addWidget(FLabelClientSelected, 1);
    // Shown beside the name on the client's birthday; short, so that the name keeps its room.
    FLabelBirthday = new QLabel(QStringLiteral("ДР"), box);
    FLabelBirthday->setObjectName(QStringLiteral("LabelClientBirthday"));
    FLabelBirthday->setToolTip(QStringLiteral("У клиента сегодня день рождения"));
    FLabelBirthday->setStyleSheet(QStringLiteral("color: white; background: #C00000; "
                                                 "font-weight: bold; padding: 0 3px;"));
    FLabelBirthday->hide();
    layout->addWidget(FLabelBirthday);
    ui->toolBarClient->addWidget(box);
}

void TFormMain::CreateCardField()
{
    auto *label = new QLabel(QStringLiteral(" Пропуск: "), ui->toolBarClient);
    label->setObjectName(QStringLiteral("LabelCard"));
    FEditCard = new QLineEdit(ui->toolBarClient);
    FEditCard->setObjectName(QStringLiteral("editCard"));
    FEditCard->setFixedWidth(120);
    // A card number is held to 20 characters.
    FEditCard->setMaxLength(20);
    FEditCard->setToolTip(QStringLiteral("Пропуск клиента (F2): отсканируйте карту или введите "
                                         "номер и нажмите Enter"));
    label->setBuddy(FEditCard);
    ui->toolBarClient->addWidget(label);
    ui->toolBarClient->addWidget(FEditCard);
    // F2 focuses the field and selects its text, so a new number replaces the old one.
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F2), this);
    shortcut->setObjectName(QStringLiteral("ShortcutCard"));
    connect(shortcut, &QShortcut::activated, this, [this] {
        FEditCard->setFocus(Qt::ShortcutFocusReason);
        FEditCard->selectAll();
    });
    // Enter in the field scans whatever was typed. TCardScanner reports a scan by itself; the code
    // is put in the field and then scanned. ScanCard empties the field in both cases.
    connect(FEditCard, &QLineEdit::returnPressed, this, [this] { ScanCard(FEditCard->text()); });
    FCardScanner = new TCardScanner(this, FEditCard);
    connect(FCardScanner, &TCardScanner::CardScanned, this, [this](const QString &ACode) {
        FEditCard->setText(ACode);
        ScanCard(ACode);
    });
}

void TFormMain::SetUpToolBars()
{
    // Each bar's toggle action is hidden so it cannot be switched off. The bars are 36 pixels high
    // and their tool buttons 32 x 32.
    const QList<QToolBar *> toolBars = {ui->toolBarClients, ui->toolBarClient, ui->toolBarServices};
    for (QToolBar *toolBar : toolBars) {
        toolBar->toggleViewAction()->setVisible(false);
        toolBar->setFixedHeight(36);
        for (QAction *action : toolBar->actions()) {
            auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
            if (!button)
                continue;
            button->setFixedSize(32, 32);
            // Only the first tool bar shows the hints as tool tips.
            if (toolBar != ui->toolBarClients)
                button->installEventFilter(this);
        }
    }
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TFormMain::CreateNavigationPane()
{
    TNavigationPane *pane = ui->NavigationPane;
    // AddGroup returns the group index that AddLink and SetOpenGroup take.
    const int clients = pane->AddGroup(QStringLiteral("Клиенты"));
    for (QAction *action : {ui->ActionClientIn, ui->ActionClientOut, ui->ActionClientNew,
                            ui->ActionClientsList, ui->ActionClientsInside})
        pane->AddLink(clients, action);
    pane->AddSeparator(clients);
    pane->AddLink(clients, ui->ActionClientPrintCard);
    pane->AddLink(clients, ui->ActionClientFreeze);

    const int services = pane->AddGroup(QStringLiteral("Услуги"));
    pane->AddLink(services, ui->ActionServicesList);
    pane->AddLink(services, ui->ActionPacketsList);

    const int payments = pane->AddGroup(QStringLiteral("Оплаты"));
    pane->AddLink(payments, ui->ActionOrdersList);
    pane->AddLink(payments, ui->ActionPaymentsList);

    const int reports = pane->AddGroup(QStringLiteral("Отчеты"));
    pane->AddLink(reports, ui->ActionReportService);
    pane->AddLink(reports, ui->ActionOverview);

    // The clients group opens first.
    pane->SetOpenGroup(clients);
}

void TFormMain::CreateStatusBar()
{
    // Each panel is a fixed-width sunken label appended to the status bar from left to right.
    const auto panel = [this](const char *AName, int AWidth) {
        auto *label = new QLabel(ui->StatusBarMain);
        label->setObjectName(QLatin1String(AName));
        label->setFixedWidth(AWidth);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        ui->StatusBarMain->addWidget(label);
        return label;
    };
    FStatusUser = panel("StatusPanelUser", 300);
    // The second panel keeps its place in the status bar and is never written to.
    panel("StatusPanelSecond", 50);
    // Who is inside now, after the two panels of old.
    FStatusInside = panel("StatusPanelInside", 120);
    // Shown only while the day's archive is written in the background.
    FBackupBar = new QProgressBar(ui->StatusBarMain);
    FBackupBar->setObjectName(QStringLiteral("StatusBackupProgress"));
    FBackupBar->setRange(0, 100);
    FBackupBar->setFixedWidth(200);
    FBackupBar->setFormat(QStringLiteral("Архив БД: %p%"));
    FBackupBar->hide();
    ui->StatusBarMain->addPermanentWidget(FBackupBar);
}

void TFormMain::SetDModule(TDModule *ADModule)
{
    // Every signal of the previous module to this window is disconnected. A null ADModule leaves
    // the window without a module and without connections.
    if (FDModule)
        disconnect(FDModule, nullptr, this, nullptr);
    FDModule = ADModule;
    if (!FDModule)
        return;
    // A lost connection is reported with the module's reason as the details.
    connect(FDModule, &TDModule::ConnectionLost, this, [this](const QString &AReason) {
        FMessages.ErrorWithDetails(
            QStringLiteral("Нет связи с базой данных!\nОперация не выполнена, данные не "
                           "сохранены.\nЗакройте программу и запустите её снова."),
            AReason);
    });
    connect(FDModule, &TDModule::BackupProgress, this, [this](int AProgress) {
        FBackupBar->setValue(AProgress);
        FBackupBar->show();
    });
    // Each progress report shows the bar and sets its value; the finish hides it again.
    connect(FDModule, &TDModule::BackupFinished, FBackupBar, &QWidget::hide);
    FBackupBar->setValue(0);
    // The bar starts at 0 and is visible only if the new module's backup is already running.
    FBackupBar->setVisible(FDModule->IsBackupRunning());
}

void TFormMain::ConnectActions()
{
    // guarded wraps a member handler in RunGuarded, so an exception from it goes to
    // FMessages.Guard.
    const auto guarded = [this](QAction *AAction, void (TFormMain::*AHandler)()) {
        connect(AAction, &QAction::triggered, this,
                [this, AHandler] { RunGuarded([this, AHandler] { (this->*AHandler)(); }); });
    };
    const auto opens = [this](QAction *AAction) {
        connect(AAction, &QAction::triggered, this,
                [this, AAction] { RunGuarded([this, AAction] { OpenListWindow(AAction); }); });
    };

    for (QAction *action : {ui->ActionClientsList, ui->ActionClientsInside, ui->ActionServicesList,
                            ui->ActionPacketsList, ui->ActionRoomsList, ui->ActionOrdersList,
                            ui->ActionPaymentsList, ui->ActionReportService})
        opens(action);
    // The operators, and who did what, are an administrator's business however the action was
    // triggered; the data module checks the stored role too.
    for (QAction *action : {ui->ActionUserList, ui->ActionActionLog, ui->ActionOverview})
        connect(action, &QAction::triggered, this, [this, action] {
            RunGuarded([this, action] {
                if (IsAdministrator(CurrentUser))
                    OpenListWindow(action);
            });
        });
    guarded(ui->ActionHelpAbout, &TFormMain::ActionHelpAboutExecute);
    guarded(ui->ActionUserLogin, &TFormMain::ActionUserLoginExecute);
    guarded(ui->ActionPaymentNew, &TFormMain::ActionPaymentNewExecute);
    guarded(ui->ActionClientIn, &TFormMain::ActionClientInExecute);
    guarded(ui->ActionClientOut, &TFormMain::ActionClientOutExecute);
    guarded(ui->ActionClientBuyService, &TFormMain::ActionClientBuyServiceExecute);
    guarded(ui->ActionClientPrintCard, &TFormMain::ActionClientPrintCardExecute);
    guarded(ui->ActionClientFreeze, &TFormMain::ActionClientFreezeExecute);
    // The "new" actions: the editor with 0, then the open list is reloaded.
    const auto creates = [this](QAction *AAction, auto AForm, QAction *AList) {
        connect(AAction, &QAction::triggered, this, [this, AForm, AList] {
            RunGuarded([this, AForm, AList] {
                if (this->*AForm && (this->*AForm)->Execute(0))
                    RefreshListWindow(AList);
            });
        });
    };
    creates(ui->ActionClientNew, &TFormMain::FFormClient, ui->ActionClientsList);
    creates(ui->ActionRoomNew, &TFormMain::FFormRoom, ui->ActionRoomsList);
    creates(ui->ActionServiceNew, &TFormMain::FFormService, ui->ActionServicesList);
    creates(ui->ActionPacketNew, &TFormMain::FFormPacket, ui->ActionPacketsList);
    connect(ui->ActionFileExit, &QAction::triggered, this, &QWidget::close);

    // The menu item under "Отчеты" has its own caption but is the report action otherwise.
    QAction *report = ui->ActionReportService;
    QAction *item = ui->MenuItemReportService;
    // follow copies the report action's enabled state, visibility, icon and shortcut to the menu
    // item. It runs once now and again on every change, and the item's trigger forwards to the
    // report action.
    const auto follow = [report, item] {
        item->setEnabled(report->isEnabled());
        item->setVisible(report->isVisible());
        item->setIcon(report->icon());
        item->setShortcut(report->shortcut());
    };
    follow();
    connect(report, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, report, &QAction::trigger);
}

void TFormMain::RunGuarded(const std::function<void()> &AHandler)
{
    FMessages.Guard(AHandler);
}

void TFormMain::SetNewCurrentClient(const TClient &AClient)
{
    // Without a client, every action that needs one is disabled and the birthday mark is hidden.
    if (AClient.Id <= 0) {
        FLabelClientSelected->setText(QString::fromUtf8(NoClientText));
        FLabelClientSelected->setEnabled(false);
        FLabelBirthday->hide();
        ui->ActionClientIn->setEnabled(false);
        ui->ActionClientOut->setEnabled(false);
        ui->ActionPaymentNew->setEnabled(false);
        ui->ActionClientBuyService->setEnabled(false);
        ui->ActionClientFreeze->setEnabled(false);
        return;
    }
    FLabelClientSelected->setText(
        PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName));
    FLabelClientSelected->setEnabled(true);
    // Today's date comes from the data module's clock when there is a module, otherwise from the
    // system date.
    const QDate today = FDModule ? FDModule->Now().date() : QDate::currentDate();
    FLabelBirthday->setVisible(IsBirthday(AClient.Bithday, today));
    ui->ActionClientIn->setEnabled(AClient.IsActive);
    ui->ActionClientOut->setEnabled(AClient.IsActive);
    ui->ActionPaymentNew->setEnabled(AClient.IsActive);
    // Buying a service also needs a Summa greater than the default TMoney value.
    ui->ActionClientBuyService->setEnabled(AClient.IsActive && AClient.Summa > TMoney());
    ui->ActionClientFreeze->setEnabled(AClient.IsActive);
}

void TFormMain::SetNewCurrentUser(const TUser &AUser)
{
    // With no user, the administrator actions are hidden and the inside count is not refreshed.
    if (AUser.Id <= 0) {
        FStatusUser->setText(QStringLiteral("< Нет пользователя >"));
        ui->ActionUserList->setVisible(false);
        ui->ActionActionLog->setVisible(false);
        ui->ActionOverview->setVisible(false);
        return;
    }
    FStatusUser->setText(PersonName(AUser.LastName, AUser.FirstName, AUser.MiddleName));
    // Only an administrator sees the user list, the action log and the overview.
    ui->ActionUserList->setVisible(AUser.Role == TRole::Administrator);
    ui->ActionActionLog->setVisible(AUser.Role == TRole::Administrator);
    ui->ActionOverview->setVisible(AUser.Role == TRole::Administrator);
    UpdateInsideCount();
}

void TFormMain::RefreshCurrentClient()
{
    // With a positive Id and a module the client is reloaded from the database; otherwise the
    // client is shown as it is.
    if (CurrentClient.Id > 0 && FDModule)
        CurrentClient = FDModule->GetClientById(CurrentClient.Id);
    SetNewCurrentClient(CurrentClient);
}

void TFormMain::AfterClientChanged()
{
    // The client is reloaded first, so the client lists and the inside count are refreshed after
    // it.
    RefreshCurrentClient();
    RefreshListWindow(ui->ActionClientsList);
    RefreshListWindow(ui->ActionClientsInside);
    UpdateInsideCount();
}

void TFormMain::UpdateInsideCount()
{
    // Without a connected module the inside panel is emptied rather than queried.
    if (!FDModule || !FDModule->IsConnected()) {
        FStatusInside->clear();
        return;
    }
    RunGuarded([this] {
        FStatusInside->setText(
            QStringLiteral("В клубе: %1").arg(FDModule->GetClientsInsideCount()));
    });
}

void TFormMain::ScanCard(const QString &ACode)
{
    // The field is emptied before the module check, so a scan always clears it.
    FEditCard->clear();
    if (!FDModule)
        return;
    // The lambda captures by reference, which holds because RunGuarded calls it before ScanCard
    // returns.
    RunGuarded([&] {
        const TCardScan scan = ReadCardScan(*FDModule, ACode);
        const TClient &client = scan.Client;
        const TCardScanDecision &decision = scan.Decision;
        // A refusal is shown as a warning; Ignore returns silently. Any other decision makes the
        // card's client current, shows that client in an open client list, then opens the
        // check-out or check-in dialog.
        if (decision.Action == TCardScanDecision::Refuse)
            FMessages.Warning(decision.Refusal);
        if (decision.Action == TCardScanDecision::Refuse
            || decision.Action == TCardScanDecision::Ignore)
            return;
        CurrentClient = client;
        SetNewCurrentClient(CurrentClient);
        if (auto *clients = qobject_cast<TFormClients *>(ListWindow(ui->ActionClientsList)))
            clients->ShowClient(client.Id);
        if (decision.Action == TCardScanDecision::CheckOut)
            ActionClientOutExecute();
        else
            ActionClientInExecute();
    });
}

void TFormMain::ActionUserLoginExecute()
{
    // One login at a time: the first show may ask while an explicit login is still open.
    if (!FFormLogin || FLoginRunning)
        return;
    // The rollback resets FLoginRunning on every return from the loop.
    const QScopedValueRollback<bool> running(FLoginRunning, true);
    for (;;) {
        bool confirmed = false;
        try {
            confirmed = FFormLogin->Execute();
        } catch (const TConnectionLost &) {
            continue;
        } catch (const std::exception &e) {
            // The lookup could not run: say why and ask again, so the program never stays
            // open with nobody logged in.
            FMessages.Error(ExceptionText(e));
            continue;
        }
        // Closing the dialog closes this window; in kiosk-only mode it also quits the application.
        if (!confirmed) {
            close();
            if (FKioskOnly)
                QCoreApplication::quit();
            return;
        }
        // In kiosk-only mode, another role's right password, or a found user without the kiosk
        // role, clears CurrentUser and asks again.
        if (FKioskOnly
            && (FFormLogin->OtherRole()
                || (CurrentUser.Id > 0 && CurrentUser.Role != TRole::Kiosk))) {
            CurrentUser = TUser();
            FMessages.Warning(QStringLiteral("Войдите под пользователем с ролью «Киоск»."));
            continue;
        }
        SetNewCurrentUser(CurrentUser);
        // A found kiosk user starts the kiosk. Id 0 means nobody matched, so the loop warns and
        // asks again.
        if (CurrentUser.Id > 0) {
            if (CurrentUser.Role == TRole::Kiosk)
                StartKiosk();
            return;
        }
        FMessages.Warning(QStringLiteral("Пользователь не найден"));
    }
}

void TFormMain::StartKioskLogin()
{
    FKioskOnly = true;
    // Another role's login is refused by the lookup itself, so it is journaled as refused.
    if (FFormLogin)
        FFormLogin->SetOnlyRole(TRole::Kiosk);
    // The main window's own first show would ask again.
    FShown = true;
    // The queued call runs the login after the current event returns, through the same guarded
    // action as the menu.
    QMetaObject::invokeMethod(
        this, [this] { ui->ActionUserLogin->trigger(); }, Qt::QueuedConnection);
}

void TFormMain::StartKiosk()
{
    // There is no change of operator at the kiosk: leaving it ends the program.
    if (FDModule && !FFormKiosk)
        FFormKiosk = TFormKiosk::ShowInstead(*FDModule, FMessages, this);
}

void TFormMain::ActionHelpAboutExecute()
{
    // The about dialog lives on the stack and is gone when the call returns.
    TFormAbout about(this);
    about.Execute(FDModule);
}

bool TFormMain::ClientChosen()
{
    // Warns when no client is selected and returns whether one is.
    if (CurrentClient.Id <= 0)
        FMessages.Warning(QStringLiteral("Клиент не выбран!"));
    return CurrentClient.Id > 0;
}

void TFormMain::ActionPaymentNewExecute()
{
    // A saved payment reloads the payments list and then everything that depends on the client.
    if (ClientChosen() && FFormPayment && FFormPayment->Execute(0)) {
        RefreshListWindow(ui->ActionPaymentsList);
        AfterClientChanged();
    }
}

void TFormMain::ActionClientInExecute()
{
    // Both visit dialogs get a pointer to CurrentClient and return true only when they changed
    // something.
    AfterVisitDialog(FFormClientIn && FFormClientIn->Execute(&CurrentClient));
}

void TFormMain::ActionClientOutExecute()
{
    AfterVisitDialog(FFormClientOut && FFormClientOut->Execute(&CurrentClient));
}

void TFormMain::AfterVisitDialog(bool AChanged)
{
    if (!AChanged)
        return;
    AfterClientChanged();
    // Who is inside the rooms has changed.
    RefreshListWindow(ui->ActionRoomsList);
}

void TFormMain::ActionClientBuyServiceExecute()
{
    // No ClientChosen check here; SetNewCurrentClient keeps this action disabled without an active
    // client that has a positive Summa.
    if (FFormServiceSelect && FFormServiceSelect->Execute()) {
        RefreshListWindow(ui->ActionOrdersList);
        AfterClientChanged();
    }
}

void TFormMain::ActionClientPrintCardExecute()
{
    if (ClientChosen() && FFormPrint)
        FFormPrint->ShowCard(CurrentClient);
}

void TFormMain::ActionClientFreezeExecute()
{
    // A fresh freeze dialog is built on each call and destroyed when the statement ends.
    if (ClientChosen() && FDModule
        && TFormFreeze(*FDModule, FMessages, this).Execute(&CurrentClient))
        AfterClientChanged();
}

void TFormMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // Only the first non-spontaneous show continues; FShown set by StartKioskLogin also stops it.
    if (FShown || AEvent->spontaneous())
        return;
    FShown = true;
    // The login runs once the window is on the screen, not inside its show.
    if (CurrentUser.Id == 0)
        QMetaObject::invokeMethod(
            this, [this] { ui->ActionUserLogin->trigger(); }, Qt::QueuedConnection);
}

bool TFormMain::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Returning true consumes the ToolTip event, so the filtered buttons never show a tool tip.
    if (AEvent->type() == QEvent::ToolTip)
        return true;
    return QMainWindow::eventFilter(AWatched, AEvent);
}
