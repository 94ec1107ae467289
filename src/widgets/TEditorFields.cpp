/*
 * Helpers that editor dialogs call when they set up fields and handle Save. ConnectSave wires the
 * check, the write and the failure message into one button click; the check helpers defer to
 * TDateBox or TMoneyEdit.
 */
#include "TEditorFields.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TMessageService.h"
#include "TMoneyEdit.h"
#include "TWriteFailure.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTimeEdit>

namespace TEditorFields {

void ConnectSave(QDialog *ADialog, QAbstractButton *AButton, TDModule &ADModule,
                 TMessageService &AMessages, const QString &AHeadline, std::function<bool()> ASave,
                 std::function<bool()> ACheck)
{
    // ADModule and AMessages are captured by reference, so both must outlive the dialog. ADialog
    // is the connection's context, so the handler goes away with the dialog.
    QObject::connect(AButton, &QAbstractButton::clicked, ADialog,
                     [ADialog, &ADModule, &AMessages, AHeadline, ASave = std::move(ASave),
                      ACheck = std::move(ACheck)] {
                         // An empty ACheck is skipped; a false one ends the click without calling
                         // ASave.
                         if (ACheck && !ACheck())
                             return;
                         if (ASave())
                             ADialog->accept();
                         else
                             AMessages.WriteFailed(AHeadline, ADModule.LastWriteFailure());
                     });
}

bool CheckPrice(TMoneyEdit *APrice, TMessageService &AMessages)
{
    // A price equal to a default-constructed TMoney, or above it, passes.
    if (APrice->Value() >= TMoney())
        return true;
    AMessages.Warning(TWriteFailure::NegativePriceText());
    APrice->setFocus();
    APrice->selectAll();
    return false;
}

QString NotFoundText(const QString &AFirstLine)
{
    return AFirstLine + QChar('\n') + QStringLiteral("Повторите операцию.");
}

void SetUpDateField(TDateBox *ABox)
{
    ABox->SetRequired(true);
}

bool CheckDates(const QList<TDateBox *> &ABoxes, TMessageService &AMessages)
{
    return TDateBox::CheckReadable(ABoxes, AMessages);
}

void SetUpTimeEdit(QTimeEdit *AEdit)
{
    AEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    // An entry that cannot be read reverts to the last valid time instead of being left empty.
    AEdit->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

} // namespace TEditorFields
