#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// The program's file dialogs: Qt's own dialog, which speaks the program's language, not the
// system's one that the desktop's dialog would speak.
namespace TFileDialogs {

// Makes ADialog Russian throughout: its captions and buttons, and the list view only, since the
// detail view writes the files' dates and kinds in the system's language. Called once its modes
// are set, which give the buttons their default texts again.
void SpeakRussian(QFileDialog *ADialog);
// A dialog that opens one existing file of AFilter ("Изображения (*.jpg *.png)").
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget *AParent, const QString &ATitle,
                                            const QString &AFilter);
// Asks for one existing file as MakeOpenDialog's dialog does; empty when none was chosen.
QString GetOpenFileName(QWidget *AParent, const QString &ATitle, const QString &AFilter);

} // namespace TFileDialogs
