#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIcon;
class TDModule;
class TFormMain;
class TFormSplash;
class TMessageService;

// What the start of the program may be given instead of the real thing.
struct TProgramOptions
{
    TMessageService *Messages = nullptr;
    // The folder beside the program; the executable's folder when empty.
    QString ProgramPath;
    // The data module's pause before each connection attempt; when empty the pause waits
    // with the splash window kept painted.
    std::function<void(int AMilliseconds)> Pause;
};

// Puts the program together in its fixed order: the main window, the data module (behind a
// splash window while it connects), the dialogs; then shows the main window, whose first show
// starts the login.
class TProgramStart
{
public:
    explicit TProgramStart(TProgramOptions AOptions);
    ~TProgramStart();

    void Create();
    void Show();

    TFormMain *FormMain() const { return FFormMain.get(); }
    TDModule *DModule() const { return FDModule.get(); }
    TFormSplash *Splash() const { return FSplash.get(); }
    // Whether the data module refused the database (E1005): the program ends without the
    // main window and the login.
    bool IsRefused() const;
    // What was created, in order: "TFormMain", "TDModule", then each dialog's class name.
    const QStringList &CreationOrder() const { return FCreationOrder; }

    // The program's own icon, which every window shows.
    static QIcon ProgramIcon();

private:
    class TSplashMessages;

    TProgramOptions FOptions;
    std::unique_ptr<TSplashMessages> FSplashMessages;
    std::unique_ptr<TFormSplash> FSplash;
    std::unique_ptr<TDModule> FDModule;
    std::unique_ptr<TFormMain> FFormMain;
    QStringList FCreationOrder;
};
