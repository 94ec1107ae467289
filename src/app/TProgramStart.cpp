#include "TProgramStart.h"

#include "TCardScanner.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFormMain.h"
#include "TFormSplash.h"
#include "TMessageService.h"

#include <QApplication>
#include <QIcon>

// The data module's messages during the start: the splash window steps aside first, so it
// never hides a message box.
class TProgramStart::TSplashMessages : public TMessageService
{
public:
    TSplashMessages(TMessageService &ATarget, TFormSplash &ASplash)
        : FTarget(ATarget)
        , FSplash(ASplash)
    {}

    void Error(const QString &AText) override
    {
        FSplash.hide();
        FTarget.Error(AText);
    }
    void ErrorWithDetails(const QString &AText, const QString &ADetails) override
    {
        FSplash.hide();
        FTarget.ErrorWithDetails(AText, ADetails);
    }
    void Warning(const QString &AText) override
    {
        FSplash.hide();
        FTarget.Warning(AText);
    }
    void Information(const QString &AText) override
    {
        FSplash.hide();
        FTarget.Information(AText);
    }
    bool Confirm(const QString &AText) override
    {
        FSplash.hide();
        return FTarget.Confirm(AText);
    }

private:
    TMessageService &FTarget;
    TFormSplash &FSplash;
};

TProgramStart::TProgramStart(TProgramOptions AOptions)
    : FOptions(std::move(AOptions))
{}

TProgramStart::~TProgramStart() = default;

QIcon TProgramStart::ProgramIcon()
{
    // The icon lives in this static library's resources, which the linker keeps only when
    // asked to.
    Q_INIT_RESOURCE(tarvelion);
    return QIcon(QStringLiteral(":/icons/tarvelion.svg"));
}

void TProgramStart::Create()
{
    Q_ASSERT(FOptions.Messages);
    TMessageService &messages = *FOptions.Messages;
    // One language and one icon for every window, whatever the system's settings; set before
    // the first window, which takes its locale when it is created.
    TDisplayFormat::SetProgramLocale();
    QApplication::setWindowIcon(ProgramIcon());

    FFormMain = std::make_unique<TFormMain>(messages, FOptions.ProgramPath);
    // Pass-card scanners are recognised wherever the focus is in the main window.
    FFormMain->CardScanner()->SetEnabled(true);
    FCreationOrder << QStringLiteral("TFormMain");

    FSplash = std::make_unique<TFormSplash>();
    FSplashMessages = std::make_unique<TSplashMessages>(messages, *FSplash);
    FDModule = std::make_unique<TDModule>();
    FDModule->SetMessageService(FSplashMessages.get());
    FDModule->SetConnectProgress([this](int AAttempt) { FSplash->ShowAttempt(AAttempt); });
    FDModule->SetPause([this](int AMilliseconds) {
        if (!FOptions.Pause) {
            FSplash->Pause(AMilliseconds);
            return;
        }
        if (!FSplash->isVisible())
            FSplash->ShowAttempt(0);
        FOptions.Pause(AMilliseconds);
    });
    // Shown before the start-up, so the day's backup of a large database is not a blank wait.
    FSplash->ShowAttempt(0);
    FFormMain->RunGuarded([this] { FDModule->DataModuleCreate(); });
    FSplash->hide();
    FDModule->SetMessageService(&messages);
    FFormMain->SetDModule(FDModule.get());
    FCreationOrder << QStringLiteral("TDModule");

    FFormMain->CreateDialogs();
    for (const QWidget *dialog : FFormMain->Dialogs())
        FCreationOrder << QString::fromLatin1(dialog->metaObject()->className());
}

bool TProgramStart::IsRefused() const
{
    return FDModule && FDModule->IsStartRefused();
}

void TProgramStart::Show()
{
    FFormMain->show();
}
