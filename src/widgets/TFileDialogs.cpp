/*
 * Builds Qt's non-native file dialogs with Russian captions. MakeOpenDialog fixes the dialog's
 * modes, then calls SpeakRussian, then sets the Accept label that SpeakRussian leaves alone.
 * GetOpenFileName runs that dialog modally and returns the chosen path.
 */
#include "TFileDialogs.h"

#include <QFileDialog>
#include <QLocale>
#include <QToolButton>

namespace TFileDialogs {

void SpeakRussian(QFileDialog *ADialog)
{
    // Set here too, so the labels and hidden buttons below apply to a dialog that was made
    // elsewhere.
    ADialog->setOption(QFileDialog::DontUseNativeDialog);
    // QLocale() is the program's default locale at the time of the call.
    ADialog->setLocale(QLocale());
    ADialog->setViewMode(QFileDialog::List);
    // The view-mode buttons are found by object name; if one is absent, nothing is hidden and
    // nothing fails.
    for (const char *name : {"listModeButton", "detailModeButton"}) {
        if (auto *button = ADialog->findChild<QToolButton *>(QLatin1String(name)))
            button->hide();
    }
    ADialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    ADialog->setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    ADialog->setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
    ADialog->setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget *AParent, const QString &ATitle,
                                            const QString &AFilter)
{
    auto dialog = std::make_unique<QFileDialog>(AParent, ATitle);
    // Qt's own dialog from the start: the system's would speak the system's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(AFilter);
    SpeakRussian(dialog.get());
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    return dialog;
}

QString GetOpenFileName(QWidget *AParent, const QString &ATitle, const QString &AFilter)
{
    const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(AParent, ATitle, AFilter);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string if no file is selected.
    return dialog->selectedFiles().value(0);
}

} // namespace TFileDialogs
