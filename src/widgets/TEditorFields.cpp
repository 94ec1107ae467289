#include "TEditorFields.h"

#include "TDModule.h"
#include "TMessageService.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDialog>
#include <QTimeEdit>

namespace TEditorFields {

void ConnectSave(QDialog *ADialog, QAbstractButton *AButton, TDModule &ADModule,
                 TMessageService &AMessages, const QString &AHeadline, std::function<bool()> ASave)
{
    QObject::connect(AButton, &QAbstractButton::clicked, ADialog,
                     [ADialog, &ADModule, &AMessages, AHeadline, ASave = std::move(ASave)] {
                         if (ASave())
                             ADialog->accept();
                         else
                             AMessages.WriteFailed(AHeadline, ADModule.LastWriteFailure());
                     });
}

QString NotFoundText(const QString &AFirstLine)
{
    return AFirstLine + QChar('\n') + QStringLiteral("Повторите операцию.");
}

void SetUpDateEdit(QDateEdit *AEdit)
{
    AEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    AEdit->setMinimumDate(QDate(1900, 1, 1));
    AEdit->setCalendarPopup(true);
    // An unfinished text is given up for the last valid date when the field loses focus.
    AEdit->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void SetUpTimeEdit(QTimeEdit *AEdit)
{
    AEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    AEdit->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

} // namespace TEditorFields
