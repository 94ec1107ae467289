/*
 * Maps each action to an entry with its creator, its open window and an optional refresh callback.
 * Open makes the window on first use and adds it to the arranger as a maximized MDI child;
 * afterwards it brings the existing frame forward. Window and Refresh only look the entry up.
 * RegisterProgramWindows ties each program list window to its action from TFormMain's Ui. Its
 * creators read the data module and the dialogs from the main window only when they run, so
 * CreateDialogs must have run first.
 */
#include "TListWindowRegistry.h"
#include "ui_TFormMain.h"

#include "TClientListRow.h"
#include "TFormActionLog.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFormClients.h"
#include "TFormClientsInside.h"
#include "TFormMain.h"
#include "TFormOrders.h"
#include "TFormOverview.h"
#include "TFormPackets.h"
#include "TFormPayments.h"
#include "TFormPrint.h"
#include "TFormReportService.h"
#include "TFormRooms.h"
#include "TFormServices.h"
#include "TFormUsers.h"
#include "TWindowArranger.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TListWindowRegistry::TListWindowRegistry(TWindowArranger &AArranger)
    : FArranger(AArranger)
{}

QWidget *TListWindowRegistry::Open(QAction *AAction)
{
    const auto it = FEntries.find(AAction);
    // An action that was never registered gives nullptr and changes nothing.
    if (it == FEntries.end())
        return nullptr;
    QMdiSubWindow *frame = nullptr;
    if (!it->Window) {
        // The creator is copied because registering inside create may change the hash and
        // invalidate the iterator.
        const std::function<QWidget *()> create = it->Create;
        QWidget *window = create();
        frame = FArranger.AddWindow(window);
        // Re-read the hash: creating the window may have registered others.
        FEntries[AAction].Window = window;
        frame->showMaximized();
    } else {
        // An open window's parent is its MDI frame; only a minimized frame is maximized again, any
        // other keeps its state.
        frame = qobject_cast<QMdiSubWindow *>(it->Window->parentWidget());
        if (frame && frame->isMinimized())
            frame->showMaximized();
    }
    if (frame) {
        FArranger.Area()->setActiveSubWindow(frame);
        frame->raise();
    }
    FArranger.UpdateActions();
    // For a new window this is the one just stored; for an open one, the window already held.
    return FEntries.value(AAction).Window;
}

QWidget *TListWindowRegistry::Window(QAction *AAction) const
{
    // An unregistered action gets a default entry, whose Window is null.
    return FEntries.value(AAction).Window;
}

void TListWindowRegistry::Refresh(QAction *AAction)
{
    const TEntry entry = FEntries.value(AAction);
    // Nothing runs unless the window is open and a refresh callback exists.
    if (entry.Window && entry.Refresh)
        entry.Refresh(entry.Window);
}

void TListWindowRegistry::RegisterProgramWindows(TFormMain &AMain, const Ui::TFormMain &AUi)
{
    // Each list window registers its action here as it is written. The windows are made on
    // demand, after the dialogs they open.
    TFormMain *owner = &AMain;
    QAction *clientsList = AUi.ActionClientsList;
    Register<TFormClients>(clientsList, [owner, newClient = AUi.ActionClientNew,
                                         paymentsList = AUi.ActionPaymentsList,
                                         ordersList = AUi.ActionOrdersList] {
        auto *window = new TFormClients(*owner->DModule(), owner->Messages(), *owner->FormClient());
        window->SetNewClientAction(newClient);
        // A selection in the list has already set the global CurrentClient, which the main window
        // then shows.
        QObject::connect(window, &TFormClients::CurrentClientChanged, owner,
                         [owner] { owner->SetNewCurrentClient(CurrentClient); });
        // The account windows of the context menu, for the current client. A reversal, a return
        // or an ended freeze made there changed the deposit or the ends: the list it shows and
        // the current client are read again.
        const auto account = [owner, window](auto ASignal, auto *AForm, QAction *AChangedList) {
            // Opens the account dialog for the current client through the signal; the ASignal and
            // AForm types come from each call.
            QObject::connect(window, ASignal, owner, [owner, AForm, AChangedList] {
                owner->RunGuarded([owner, AForm, AChangedList] {
                    // Refreshes happen only when Execute reports a change and a list action was
                    // given.
                    if (AForm && AForm->Execute(&CurrentClient) && AChangedList) {
                        owner->RefreshListWindow(AChangedList);
                        owner->AfterClientChanged();
                    }
                });
            });
        };
        account(&TFormClients::ClientVisitsRequested, owner->FormClientVisits(), nullptr);
        account(&TFormClients::ClientPaymentsRequested, owner->FormClientPayments(), paymentsList);
        account(&TFormClients::ClientServicesRequested, owner->FormClientServices(), ordersList);
        QObject::connect(window, &TFormClients::ClientCardsRequested, owner,
                         [owner](const TClientList &AClients) {
                             // The reference capture of AClients is enough because RunGuarded runs
                             // the handler before the slot returns.
                             owner->RunGuarded([&] {
                                 if (owner->FormPrint())
                                     owner->FormPrint()->ShowCards(AClients);
                             });
                         });
        return window;
    });
    Register<TFormRooms>(AUi.ActionRoomsList, [owner, add = AUi.ActionRoomNew] {
        auto *window = new TFormRooms(*owner->DModule(), owner->Messages(), *owner->FormRoom());
        window->SetNewAction(add);
        return window;
    });
    Register<TFormServices>(AUi.ActionServicesList, [owner, add = AUi.ActionServiceNew] {
        auto *window
            = new TFormServices(*owner->DModule(), owner->Messages(), *owner->FormService());
        window->SetNewAction(add);
        return window;
    });
    Register<TFormPackets>(AUi.ActionPacketsList, [owner, add = AUi.ActionPacketNew] {
        auto *window = new TFormPackets(*owner->DModule(), owner->Messages(), *owner->FormPacket());
        window->SetNewAction(add);
        return window;
    });
    // Also captures the registry, to find the clients list from inside the slot.
    Register<TFormClientsInside>(AUi.ActionClientsInside, [this, owner, clientsList] {
        auto *window = new TFormClientsInside(*owner->DModule(), owner->Messages());
        QObject::connect(window, &TFormClientsInside::CurrentClientChanged, owner,
                         [this, owner, clientsList] {
                             owner->SetNewCurrentClient(CurrentClient);
                             // When the clients list is not open the cast gets nullptr and only
                             // the main window changes.
                             if (auto *clients = qobject_cast<TFormClients *>(Window(clientsList)))
                                 clients->ShowClient(CurrentClient.Id);
                         });
        return window;
    });
    Register<TFormPayments>(AUi.ActionPaymentsList, [owner] {
        auto *window = new TFormPayments(*owner->DModule(), owner->Messages());
        // A reversal lowered a deposit that the clients list shows.
        QObject::connect(window, &TFormPayments::PaymentReversed, owner,
                         [owner] { owner->AfterClientChanged(); });
        return window;
    });
    // The orders, users, action log and report windows need no extra wiring beyond their
    // constructors.
    Register<TFormOrders>(AUi.ActionOrdersList, [owner] {
        return new TFormOrders(*owner->DModule(), owner->Messages());
    });
    Register<TFormUsers>(AUi.ActionUserList, [owner] {
        return new TFormUsers(*owner->DModule(), owner->Messages(), *owner->FormUser());
    });
    Register<TFormActionLog>(AUi.ActionActionLog, [owner] {
        return new TFormActionLog(*owner->DModule(), owner->Messages());
    });
    Register<TFormReportService>(AUi.ActionReportService, [owner] {
        return new TFormReportService(*owner->DModule(), owner->Messages());
    });
    Register<TFormOverview>(AUi.ActionOverview, [owner, clientsList] {
        auto *window = new TFormOverview(*owner->DModule(), owner->Messages());
        // The clients whose entitlements end soon, in the clients list.
        QObject::connect(window, &TFormOverview::EndingSoonClicked, owner, [owner, clientsList] {
            owner->RunGuarded([owner, clientsList] {
                // Opens the clients list, or raises it when already open, before applying the
                // ending-soon filter.
                if (auto *clients
                    = qobject_cast<TFormClients *>(owner->OpenListWindow(clientsList)))
                    clients->ShowVisitChoice(TClientVisitFilter::EndingSoon);
            });
        });
        return window;
    });
}
