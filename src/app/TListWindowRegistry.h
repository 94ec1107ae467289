#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class TFormMain;
class TWindowArranger;

namespace Ui {
class TFormMain;
}

// The list windows: child windows made on demand, at most one per action. A window is registered
// once with the action that opens it; its RefreshTable is called on refreshes.
class TListWindowRegistry
{
public:
    explicit TListWindowRegistry(TWindowArranger &AArranger);

    // Registers ACreate as the maker of the window of AAction, in place of any earlier one.
    template<class TWindow> void Register(QAction *AAction, std::function<TWindow *()> ACreate)
    {
        FEntries.insert(AAction, TEntry{[ACreate] { return static_cast<QWidget *>(ACreate()); },
                                        [](QWidget *AWindow) {
                                            static_cast<TWindow *>(AWindow)->RefreshTable();
                                        },
                                        {}});
    }
    // Registers the program's list windows with the actions of AMain's form AUi that open them.
    void RegisterProgramWindows(TFormMain &AMain, const Ui::TFormMain &AUi);
    // Creates the window of AAction when none is open, else brings the open one to the front.
    QWidget *Open(QAction *AAction);
    // The open window of AAction, or nullptr.
    QWidget *Window(QAction *AAction) const;
    // Calls RefreshTable of the window of AAction when it is open.
    void Refresh(QAction *AAction);

private:
    struct TEntry
    {
        std::function<QWidget *()> Create;
        std::function<void(QWidget *)> Refresh;
        QPointer<QWidget> Window;
    };

    TWindowArranger &FArranger;
    QHash<QAction *, TEntry> FEntries;
};
