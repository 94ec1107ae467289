#include "TFormMain.h"
#include "ui_TFormMain.h"

#include "TCardScanner.h"
#include "TClientCard.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TFormAbout.h"
#include "TFormActionLog.h"
#include "TFormClient.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFormClients.h"
#include "TFormClientsInside.h"
#include "TFormLogin.h"
#include "TFormOrders.h"
#include "TFormOverview.h"
#include "TFormPacket.h"
#include "TFormPackets.h"
#include "TFormPayment.h"
#include "TFormPayments.h"
#include "TFormPrint.h"
#include "TFormReportService.h"
#include "TFormRoom.h"
#include "TFormRooms.h"
#include "TFormService.h"
#include "TFormServiceSelect.h"
#include "TFormServices.h"
#include "TFormUser.h"
#include "TFormUsers.h"
#include "TMessageService.h"
#include "TNavigationPane.h"
#include "TXMLConfig.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

const char *const NoClientText = "Клиент не выбран";

// Icons come from the freedesktop theme. Where the platform names no theme that has them
// (a bare X server, the headless platform) the system's icon folders are searched and the
// Adwaita theme installed with the desktop is used.
void EnsureIconTheme()
{
    const QString probe = QStringLiteral("edit-copy");
    if (QIcon::hasThemeIcon(probe))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList found
        = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                    QStandardPaths::LocateDirectory);
    for (const QString &folder : found)
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    if (!QIcon::hasThemeIcon(probe))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

bool IsAdministrator(const TUser &AUser)
{
    return AUser.Id > 0 && AUser.Role == 1;
}

} // namespace

TFormMain::TFormMain(TMessageService &AMessages, const QString &AProgramPath, QWidget *AParent)
    : QMainWindow(AParent)
    , ui(std::make_unique<Ui::TFormMain>())
    , FMessages(AMessages)
{
    EnsureIconTheme();
    ui->setupUi(this);
    FActionManagerMain = {ui->ActionClientsList,
                          ui->ActionServicesList,
                          ui->ActionPacketsList,
                          ui->ActionRoomsList,
                          ui->ActionOrdersList,
                          ui->ActionPaymentsList,
                          ui->ActionClientNew,
                          ui->ActionFileExit,
                          ui->EditCopy1,
                          ui->EditCut1,
                          ui->EditPaste1,
                          ui->EditDelete1,
                          ui->EditUndo1,
                          ui->WindowCascade1,
                          ui->WindowTileHorizontal1,
                          ui->WindowTileVertical1,
                          ui->WindowArrange1,
                          ui->WindowMinimizeAll1,
                          ui->WindowClose1,
                          ui->ActionRoomNew,
                          ui->ActionServiceNew,
                          ui->ActionPacketNew,
                          ui->ActionClientIn,
                          ui->ActionClientOut,
                          ui->ActionPaymentNew,
                          ui->ActionClientBuyService,
                          ui->ActionClientPrintCard,
                          ui->ActionUserLogin,
                          ui->ActionUserList,
                          ui->ActionActionLog,
                          ui->ActionReportService};
    // Actions bound to no menu or button still need a home for their shortcuts.
    addActions(FActionManagerMain);
    addAction(ui->ActionClientsInside);

    CreateClientBox();
    SetUpToolBars();
    CreateCardField();
    CreateNavigationPane();
    CreateStatusBar();
    ConnectActions();
    RegisterListWindows();
    UpdateEditActions();
    UpdateWindowActions();

    // The client area is 1199 x 607; the menu bar sits above it.
    resize(1199, 607 + ui->MainMenu->sizeHint().height());

    LoadConfig(AProgramPath);
    CurrentClient.Id = 0;
    SetNewCurrentClient(CurrentClient);
}

TFormMain::~TFormMain()
{
    // The child windows go with the frame; nothing is left to update then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(ui->MdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow *window : ui->MdiArea->subWindowList())
        disconnect(window, nullptr, this, nullptr);
}

void TFormMain::LoadConfig(const QString &AProgramPath)
{
    const QString folder
        = AProgramPath.isEmpty() ? QCoreApplication::applicationDirPath() : AProgramPath;
    ConfigData.ProgramPath = QDir(folder).absolutePath() + QLatin1Char('/');
    ConfigData.XMLConfigFileName = QStringLiteral("config.xml");
    ConfigData.XMLConfigFilePath = ConfigData.ProgramPath;
    ConfigData.DataFilePath.clear();
    RunGuarded([this] {
        ConfigData.XMLConfigFilePath = ConfigFolder(ConfigData.ProgramPath);
        const QString warning = LoadXMLConfig(
            ConfigData.XMLConfigFilePath + ConfigData.XMLConfigFileName, FXMLDocumentCfg);
        if (!warning.isEmpty())
            FMessages.Warning(warning);
        ConfigData.DataFilePath = ConfigDatabaseLocation(FXMLDocumentCfg);
    });
}

void TFormMain::CreateDialogs()
{
    // Every dialog of the program is created here, hidden, in this order:
    // TFormClient, TFormRoom, TFormService, TFormPacket, TFormPayment, TFormServiceSelect,
    // TFormClientServices, TFormClientVisits, TFormClientPayments, TFormClientIn, TFormPrint,
    // TFormClientOut, TFormLogin, TFormUser. Each joins at its place as it is written.
    if (!FDModule)
        return;
    FFormClient = new TFormClient(*FDModule, FMessages, this);
    FDialogs << FFormClient;
    FFormRoom = new TFormRoom(*FDModule, FMessages, this);
    FDialogs << FFormRoom;
    FFormService = new TFormService(*FDModule, FMessages, this);
    FDialogs << FFormService;
    FFormPacket = new TFormPacket(*FDModule, FMessages, this);
    FDialogs << FFormPacket;
    FFormPayment = new TFormPayment(*FDModule, FMessages, this);
    FDialogs << FFormPayment;
    FFormServiceSelect = new TFormServiceSelect(*FDModule, FMessages, this);
    FDialogs << FFormServiceSelect;
    FFormClientServices = new TFormClientServices(*FDModule, FMessages, this);
    FDialogs << FFormClientServices;
    FFormClientVisits = new TFormClientVisits(*FDModule, FMessages, this);
    FDialogs << FFormClientVisits;
    FFormClientPayments = new TFormClientPayments(*FDModule, FMessages, this);
    FDialogs << FFormClientPayments;
    FFormClientIn = new TFormClientIn(*FDModule, FMessages, this);
    FDialogs << FFormClientIn;
    FFormPrint = new TFormPrint(*FDModule, FMessages, this);
    FDialogs << FFormPrint;
    FFormClientOut = new TFormClientOut(*FDModule, FMessages, this);
    FDialogs << FFormClientOut;
    FFormLogin = new TFormLogin(*FDModule, this);
    FDialogs << FFormLogin;
    FFormUser = new TFormUser(*FDModule, FMessages, this);
    FDialogs << FFormUser;
}

void TFormMain::RegisterListWindows()
{
    // Each list window registers its action here (RegisterListWindow) as it is written.
    RegisterListWindow<TFormClients>(ui->ActionClientsList, [this] {
        auto *window = new TFormClients(*FDModule, FMessages, *FFormClient);
        window->SetNewClientAction(ui->ActionClientNew);
        connect(window, &TFormClients::CurrentClientChanged, this,
                [this] { SetNewCurrentClient(CurrentClient); });
        // The account windows of the context menu, for the current client.
        connect(window, &TFormClients::ClientVisitsRequested, this, [this] {
            RunGuarded([this] {
                if (FFormClientVisits)
                    FFormClientVisits->Execute(&CurrentClient);
            });
        });
        connect(window, &TFormClients::ClientPaymentsRequested, this, [this] {
            RunGuarded([this] {
                if (FFormClientPayments)
                    FFormClientPayments->Execute(&CurrentClient);
            });
        });
        connect(window, &TFormClients::ClientServicesRequested, this, [this] {
            RunGuarded([this] {
                if (FFormClientServices)
                    FFormClientServices->Execute(&CurrentClient);
            });
        });
        connect(window, &TFormClients::ClientCardsRequested, this,
                [this](const TClientList &AClients) {
                    RunGuarded([&] {
                        if (FFormPrint)
                            FFormPrint->ShowCards(AClients);
                    });
                });
        return window;
    });
    RegisterListWindow<TFormRooms>(ui->ActionRoomsList, [this] {
        auto *window = new TFormRooms(*FDModule, FMessages, *FFormRoom);
        window->SetNewAction(ui->ActionRoomNew);
        return window;
    });
    RegisterListWindow<TFormServices>(ui->ActionServicesList, [this] {
        auto *window = new TFormServices(*FDModule, FMessages, *FFormService);
        window->SetNewAction(ui->ActionServiceNew);
        return window;
    });
    RegisterListWindow<TFormPackets>(ui->ActionPacketsList, [this] {
        auto *window = new TFormPackets(*FDModule, FMessages, *FFormPacket);
        window->SetNewAction(ui->ActionPacketNew);
        return window;
    });
    RegisterListWindow<TFormClientsInside>(ui->ActionClientsInside, [this] {
        auto *window = new TFormClientsInside(*FDModule, FMessages);
        connect(window, &TFormClientsInside::CurrentClientChanged, this, [this] {
            SetNewCurrentClient(CurrentClient);
            if (auto *clients = qobject_cast<TFormClients *>(ListWindow(ui->ActionClientsList)))
                clients->ShowClient(CurrentClient.Id);
        });
        return window;
    });
    RegisterListWindow<TFormPayments>(ui->ActionPaymentsList,
                                      [this] { return new TFormPayments(*FDModule, FMessages); });
    RegisterListWindow<TFormOrders>(ui->ActionOrdersList,
                                    [this] { return new TFormOrders(*FDModule, FMessages); });
    RegisterListWindow<TFormUsers>(ui->ActionUserList, [this] {
        return new TFormUsers(*FDModule, FMessages, *FFormUser);
    });
    RegisterListWindow<TFormActionLog>(ui->ActionActionLog,
                                       [this] { return new TFormActionLog(*FDModule, FMessages); });
    RegisterListWindow<TFormReportService>(ui->ActionReportService, [this] {
        return new TFormReportService(*FDModule, FMessages);
    });
    RegisterListWindow<TFormOverview>(ui->ActionOverview, [this] {
        auto *window = new TFormOverview(*FDModule, FMessages);
        // The clients whose entitlements end soon, in the clients list.
        connect(window, &TFormOverview::EndingSoonClicked, this, [this] {
            RunGuarded([this] {
                auto *clients = qobject_cast<TFormClients *>(OpenListWindow(ui->ActionClientsList));
                if (clients)
                    clients->ShowVisitChoice(TClientVisitFilter::EndingSoon);
            });
        });
        return window;
    });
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
    FEditCard->setMaxLength(20);
    FEditCard->setToolTip(QStringLiteral("Пропуск клиента (F2): отсканируйте карту или введите "
                                         "номер и нажмите Enter"));
    label->setBuddy(FEditCard);
    ui->toolBarClient->addWidget(label);
    ui->toolBarClient->addWidget(FEditCard);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F2), this);
    shortcut->setObjectName(QStringLiteral("ShortcutCard"));
    connect(shortcut, &QShortcut::activated, this, [this] {
        FEditCard->setFocus(Qt::ShortcutFocusReason);
        FEditCard->selectAll();
    });
    connect(FEditCard, &QLineEdit::returnPressed, this, [this] { ScanCard(FEditCard->text()); });
    FCardScanner = new TCardScanner(this, FEditCard);
    connect(FCardScanner, &TCardScanner::CardScanned, this, [this](const QString &ACode) {
        FEditCard->setText(ACode);
        ScanCard(ACode);
    });
}

void TFormMain::SetUpToolBars()
{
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
    const int clients = pane->AddGroup(QStringLiteral("Клиенты"));
    pane->AddLink(clients, ui->ActionClientIn);
    pane->AddLink(clients, ui->ActionClientOut);
    pane->AddLink(clients, ui->ActionClientNew);
    pane->AddLink(clients, ui->ActionClientsList);
    pane->AddLink(clients, ui->ActionClientsInside);
    pane->AddSeparator(clients);
    pane->AddLink(clients, ui->ActionClientPrintCard);

    const int services = pane->AddGroup(QStringLiteral("Услуги"));
    pane->AddLink(services, ui->ActionServicesList);
    pane->AddLink(services, ui->ActionPacketsList);

    const int payments = pane->AddGroup(QStringLiteral("Оплаты"));
    pane->AddLink(payments, ui->ActionOrdersList);
    pane->AddLink(payments, ui->ActionPaymentsList);

    const int reports = pane->AddGroup(QStringLiteral("Отчеты"));
    pane->AddLink(reports, ui->ActionReportService);
    pane->AddLink(reports, ui->ActionOverview);

    pane->SetOpenGroup(clients);
}

void TFormMain::CreateStatusBar()
{
    FStatusUser = new QLabel(ui->StatusBarMain);
    FStatusUser->setObjectName(QStringLiteral("StatusPanelUser"));
    FStatusUser->setFixedWidth(300);
    FStatusUser->setFrameShape(QFrame::Panel);
    FStatusUser->setFrameShadow(QFrame::Sunken);
    auto *second = new QLabel(ui->StatusBarMain);
    second->setObjectName(QStringLiteral("StatusPanelSecond"));
    second->setFixedWidth(50);
    second->setFrameShape(QFrame::Panel);
    second->setFrameShadow(QFrame::Sunken);
    // Who is inside now, after the two panels of old.
    FStatusInside = new QLabel(ui->StatusBarMain);
    FStatusInside->setObjectName(QStringLiteral("StatusPanelInside"));
    FStatusInside->setFixedWidth(120);
    FStatusInside->setFrameShape(QFrame::Panel);
    FStatusInside->setFrameShadow(QFrame::Sunken);
    ui->StatusBarMain->addWidget(FStatusUser);
    ui->StatusBarMain->addWidget(second);
    ui->StatusBarMain->addWidget(FStatusInside);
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
    if (FDModule)
        disconnect(FDModule, nullptr, this, nullptr);
    FDModule = ADModule;
    if (!FDModule)
        return;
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
    connect(FDModule, &TDModule::BackupFinished, FBackupBar, &QWidget::hide);
    FBackupBar->setValue(0);
    FBackupBar->setVisible(FDModule->IsBackupRunning());
}

void TFormMain::ConnectActions()
{
    const auto guarded = [this](QAction *AAction, void (TFormMain::*AHandler)()) {
        connect(AAction, &QAction::triggered, this,
                [this, AHandler] { RunGuarded([this, AHandler] { (this->*AHandler)(); }); });
    };
    const auto opens = [this](QAction *AAction) {
        connect(AAction, &QAction::triggered, this,
                [this, AAction] { RunGuarded([this, AAction] { OpenListWindow(AAction); }); });
    };

    opens(ui->ActionClientsList);
    opens(ui->ActionClientsInside);
    opens(ui->ActionServicesList);
    opens(ui->ActionPacketsList);
    opens(ui->ActionRoomsList);
    opens(ui->ActionOrdersList);
    opens(ui->ActionPaymentsList);
    opens(ui->ActionReportService);
    opens(ui->ActionOverview);
    guarded(ui->ActionUserList, &TFormMain::ActionUserListExecute);
    guarded(ui->ActionActionLog, &TFormMain::ActionActionLogExecute);
    guarded(ui->ActionHelpAbout, &TFormMain::ActionHelpAboutExecute);
    guarded(ui->ActionUserLogin, &TFormMain::ActionUserLoginExecute);
    guarded(ui->ActionPaymentNew, &TFormMain::ActionPaymentNewExecute);
    guarded(ui->ActionClientIn, &TFormMain::ActionClientInExecute);
    guarded(ui->ActionClientOut, &TFormMain::ActionClientOutExecute);
    guarded(ui->ActionClientBuyService, &TFormMain::ActionClientBuyServiceExecute);
    guarded(ui->ActionClientPrintCard, &TFormMain::ActionClientPrintCardExecute);
    connect(ui->ActionClientNew, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (FFormClient && FFormClient->Execute(0))
                RefreshListWindow(ui->ActionClientsList);
        });
    });
    // The "new" actions of the catalogue: the editor with 0, then the open list is reloaded.
    const auto creates = [this](QAction *AAction, auto AForm, QAction *AList) {
        connect(AAction, &QAction::triggered, this, [this, AForm, AList] {
            RunGuarded([this, AForm, AList] {
                if (this->*AForm && (this->*AForm)->Execute(0))
                    RefreshListWindow(AList);
            });
        });
    };
    creates(ui->ActionRoomNew, &TFormMain::FFormRoom, ui->ActionRoomsList);
    creates(ui->ActionServiceNew, &TFormMain::FFormService, ui->ActionServicesList);
    creates(ui->ActionPacketNew, &TFormMain::FFormPacket, ui->ActionPacketsList);
    connect(ui->ActionFileExit, &QAction::triggered, this, &QWidget::close);

    // The menu item under "Отчеты" has its own caption but is the report action otherwise.
    QAction *report = ui->ActionReportService;
    QAction *item = ui->MenuItemReportService;
    const auto follow = [report, item] {
        item->setEnabled(report->isEnabled());
        item->setVisible(report->isVisible());
        item->setIcon(report->icon());
        item->setShortcut(report->shortcut());
    };
    follow();
    connect(report, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, report, &QAction::trigger);

    for (QAction *action :
         {ui->EditCopy1, ui->EditCut1, ui->EditPaste1, ui->EditDelete1, ui->EditUndo1})
        connect(action, &QAction::triggered, this, [this, action] { EditAction(action); });
    connect(qApp, &QApplication::focusChanged, this, &TFormMain::UpdateEditActions);

    QMdiArea *mdi = ui->MdiArea;
    connect(ui->WindowCascade1, &QAction::triggered, mdi, &QMdiArea::cascadeSubWindows);
    connect(ui->WindowTileHorizontal1, &QAction::triggered, this,
            [this] { TileSubWindows(Qt::Horizontal); });
    connect(ui->WindowTileVertical1, &QAction::triggered, this,
            [this] { TileSubWindows(Qt::Vertical); });
    connect(ui->WindowArrange1, &QAction::triggered, this, &TFormMain::ArrangeMinimized);
    connect(ui->WindowMinimizeAll1, &QAction::triggered, this, [mdi] {
        for (QMdiSubWindow *window : mdi->subWindowList())
            window->showMinimized();
    });
    connect(ui->WindowClose1, &QAction::triggered, mdi, &QMdiArea::closeActiveSubWindow);
    connect(mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowActions(); });
}

void TFormMain::RunGuarded(const std::function<void()> &AHandler)
{
    FMessages.Guard(AHandler);
}

void TFormMain::SetNewCurrentClient(const TClient &AClient)
{
    if (AClient.Id <= 0) {
        FLabelClientSelected->setText(QString::fromUtf8(NoClientText));
        FLabelClientSelected->setEnabled(false);
        FLabelBirthday->hide();
        ui->ActionClientIn->setEnabled(false);
        ui->ActionClientOut->setEnabled(false);
        ui->ActionPaymentNew->setEnabled(false);
        ui->ActionClientBuyService->setEnabled(false);
        return;
    }
    FLabelClientSelected->setText(
        PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName));
    FLabelClientSelected->setEnabled(true);
    const QDate today = FDModule ? FDModule->Now().date() : QDate::currentDate();
    FLabelBirthday->setVisible(IsBirthday(AClient.Bithday, today));
    ui->ActionClientIn->setEnabled(AClient.IsActive);
    ui->ActionClientOut->setEnabled(AClient.IsActive);
    ui->ActionPaymentNew->setEnabled(AClient.IsActive);
    ui->ActionClientBuyService->setEnabled(AClient.IsActive && AClient.Summa > TMoney());
}

void TFormMain::SetNewCurrentUser(const TUser &AUser)
{
    if (AUser.Id <= 0) {
        FStatusUser->setText(QStringLiteral("< Нет пользователя >"));
        ui->ActionUserList->setVisible(false);
        ui->ActionActionLog->setVisible(false);
        ui->ActionOverview->setVisible(false);
        return;
    }
    FStatusUser->setText(PersonName(AUser.LastName, AUser.FirstName, AUser.MiddleName));
    ui->ActionUserList->setVisible(AUser.Role == 1);
    ui->ActionActionLog->setVisible(AUser.Role == 1);
    ui->ActionOverview->setVisible(AUser.Role == 1);
    UpdateInsideCount();
}

void TFormMain::RefreshCurrentClient()
{
    if (CurrentClient.Id > 0 && FDModule)
        CurrentClient = FDModule->GetClientById(CurrentClient.Id);
    SetNewCurrentClient(CurrentClient);
}

void TFormMain::AfterClientChanged()
{
    RefreshCurrentClient();
    RefreshListWindow(ui->ActionClientsList);
    RefreshListWindow(ui->ActionClientsInside);
    UpdateInsideCount();
}

void TFormMain::UpdateInsideCount()
{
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
    FEditCard->clear();
    if (!FDModule)
        return;
    RunGuarded([&] {
        const QString code = ACode.trimmed();
        if (code.isEmpty())
            return; // Enter in the empty field
        const int clientId = CardClientId(code);
        const TClient client = clientId > 0 ? FDModule->GetClientById(clientId) : TClient();
        if (client.Id <= 0) {
            FMessages.Warning(QStringLiteral("Пропуск «%1» не найден").arg(code));
            return;
        }
        const QString name = PersonName(client.LastName, client.FirstName, client.MiddleName);
        if (!client.IsActive) {
            FMessages.Warning(QStringLiteral("Клиент %1 не активен. Вход не разрешён").arg(name));
            return;
        }
        const bool inside = !FDModule->GetClientCurrentVisits(client.Id).isEmpty();
        if (!inside && FDModule->GetClientServiceList(client.Id, true).isEmpty()) {
            FMessages.Warning(
                QStringLiteral("У клиента %1 нет действующих услуг. Вход не разрешён").arg(name));
            return;
        }
        CurrentClient = client;
        SetNewCurrentClient(CurrentClient);
        if (auto *clients = qobject_cast<TFormClients *>(ListWindow(ui->ActionClientsList)))
            clients->ShowClient(client.Id);
        if (inside)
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
        if (!confirmed) {
            close();
            return;
        }
        SetNewCurrentUser(CurrentUser);
        if (CurrentUser.Id > 0)
            return;
        FMessages.Warning(QStringLiteral("Пользователь не найден"));
    }
}

void TFormMain::ActionUserListExecute()
{
    // The operators are an administrator's business, however the action was triggered.
    if (!IsAdministrator(CurrentUser))
        return;
    OpenListWindow(ui->ActionUserList);
}

void TFormMain::ActionActionLogExecute()
{
    // Who did what is an administrator's business; the data module checks the stored role too.
    if (!IsAdministrator(CurrentUser))
        return;
    OpenListWindow(ui->ActionActionLog);
}

void TFormMain::ActionHelpAboutExecute()
{
    TFormAbout about(this);
    about.Execute(FDModule);
}

void TFormMain::ActionPaymentNewExecute()
{
    if (CurrentClient.Id <= 0) {
        FMessages.Warning(QStringLiteral("Клиент не выбран!"));
        return;
    }
    if (FFormPayment && FFormPayment->Execute(0)) {
        RefreshListWindow(ui->ActionPaymentsList);
        AfterClientChanged();
    }
}

void TFormMain::ActionClientInExecute()
{
    if (FFormClientIn && FFormClientIn->Execute(&CurrentClient)) {
        AfterClientChanged();
        // Who is inside the rooms has changed.
        RefreshListWindow(ui->ActionRoomsList);
    }
}

void TFormMain::ActionClientOutExecute()
{
    if (FFormClientOut && FFormClientOut->Execute(&CurrentClient)) {
        AfterClientChanged();
        // Who is inside the rooms has changed.
        RefreshListWindow(ui->ActionRoomsList);
    }
}

void TFormMain::ActionClientBuyServiceExecute()
{
    if (FFormServiceSelect && FFormServiceSelect->Execute()) {
        RefreshListWindow(ui->ActionOrdersList);
        AfterClientChanged();
    }
}

void TFormMain::ActionClientPrintCardExecute()
{
    if (CurrentClient.Id <= 0) {
        FMessages.Warning(QStringLiteral("Клиент не выбран!"));
        return;
    }
    if (FFormPrint)
        FFormPrint->ShowCard(CurrentClient);
}

QWidget *TFormMain::OpenListWindow(QAction *AAction)
{
    const auto it = FListWindows.find(AAction);
    if (it == FListWindows.end())
        return nullptr;
    QMdiSubWindow *frame = nullptr;
    if (!it->Window) {
        const std::function<QWidget *()> create = it->Create;
        QWidget *window = create();
        frame = ui->MdiArea->addSubWindow(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        connect(frame, &QObject::destroyed, this,
                [this](QObject *AFrame) { UpdateWindowActions(AFrame); });
        // Re-read the hash: creating the window may have registered others.
        FListWindows[AAction].Window = window;
        frame->showMaximized();
    } else {
        frame = qobject_cast<QMdiSubWindow *>(it->Window->parentWidget());
        if (frame && frame->isMinimized())
            frame->showMaximized();
    }
    if (frame) {
        ui->MdiArea->setActiveSubWindow(frame);
        frame->raise();
    }
    UpdateWindowActions();
    return FListWindows.value(AAction).Window;
}

QWidget *TFormMain::ListWindow(QAction *AAction) const
{
    return FListWindows.value(AAction).Window;
}

void TFormMain::RefreshListWindow(QAction *AAction)
{
    const TListWindow entry = FListWindows.value(AAction);
    if (entry.Window && entry.Refresh)
        entry.Refresh(entry.Window);
}

void TFormMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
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
    if (AEvent->type() == QEvent::ToolTip)
        return true;
    return QMainWindow::eventFilter(AWatched, AEvent);
}

namespace {

// The standard edit actions work on whichever text field has the focus.
struct TTextTarget
{
    QLineEdit *Line = nullptr;
    QTextEdit *Text = nullptr;
    QPlainTextEdit *Plain = nullptr;

    explicit TTextTarget(QWidget *AWidget)
        : Line(qobject_cast<QLineEdit *>(AWidget))
        , Text(qobject_cast<QTextEdit *>(AWidget))
        , Plain(qobject_cast<QPlainTextEdit *>(AWidget))
    {}
    bool IsValid() const { return Line || Text || Plain; }
};

} // namespace

void TFormMain::EditAction(QAction *AAction)
{
    const TTextTarget target(QApplication::focusWidget());
    if (AAction == ui->EditCopy1) {
        if (target.Line)
            target.Line->copy();
        else if (target.Text)
            target.Text->copy();
        else if (target.Plain)
            target.Plain->copy();
    } else if (AAction == ui->EditCut1) {
        if (target.Line)
            target.Line->cut();
        else if (target.Text)
            target.Text->cut();
        else if (target.Plain)
            target.Plain->cut();
    } else if (AAction == ui->EditPaste1) {
        if (target.Line)
            target.Line->paste();
        else if (target.Text)
            target.Text->paste();
        else if (target.Plain)
            target.Plain->paste();
    } else if (AAction == ui->EditDelete1) {
        if (target.Line && !target.Line->isReadOnly() && target.Line->hasSelectedText())
            target.Line->del();
        else if (target.Text && !target.Text->isReadOnly())
            target.Text->textCursor().removeSelectedText();
        else if (target.Plain && !target.Plain->isReadOnly())
            target.Plain->textCursor().removeSelectedText();
    } else if (AAction == ui->EditUndo1) {
        if (target.Line)
            target.Line->undo();
        else if (target.Text)
            target.Text->undo();
        else if (target.Plain)
            target.Plain->undo();
    }
}

void TFormMain::UpdateEditActions()
{
    const bool hasTarget = TTextTarget(QApplication::focusWidget()).IsValid();
    for (QAction *action :
         {ui->EditCopy1, ui->EditCut1, ui->EditPaste1, ui->EditDelete1, ui->EditUndo1})
        action->setEnabled(hasTarget);
}

void TFormMain::UpdateWindowActions(QObject *AClosing)
{
    bool any = false;
    for (QMdiSubWindow *window : ui->MdiArea->subWindowList())
        any = any || window != AClosing;
    for (QAction *action : {ui->WindowCascade1, ui->WindowTileHorizontal1, ui->WindowTileVertical1,
                            ui->WindowArrange1, ui->WindowMinimizeAll1, ui->WindowClose1})
        action->setEnabled(any);
}

void TFormMain::TileSubWindows(Qt::Orientation AOrientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : ui->MdiArea->subWindowList())
        if (!window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    // Horizontal tiling stacks full-width windows; vertical tiling puts them side by side.
    const QRect area = ui->MdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        window->showNormal();
        if (AOrientation == Qt::Horizontal) {
            const int height = area.height() / count;
            window->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(i * width, 0, width, area.height());
        }
    }
}

void TFormMain::ArrangeMinimized()
{
    const QRect area = ui->MdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *window : ui->MdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > area.width())
            x = 0;
        window->move(x, area.height() - size.height());
        x += size.width();
    }
}
