/*
 * Shows the errors that escape guarded work, and the failures of writes, in the error box,
 * skipping a lost connection that has been reported already.
 */
#include "TMessageService.h"

#include "TDbError.h"
#include "TWriteFailure.h"

bool TMessageService::Guard(const std::function<void()> &AWork)
{
    try {
        // TConnectionLost is caught before std::exception, which it also is; in the other order a
        // lost connection would be shown a second time.
        AWork();
        return true;
    } catch (const TConnectionLost &) {
        // Already told when the connection was found gone.
        return false;
    } catch (const std::exception &e) {
        Error(ExceptionText(e));
        return false;
    }
}

void TMessageService::WriteFailed(const QString &AHeadline, const TWriteFailure &AFailure)
{
    if (AFailure.Reason == TWriteFailure::TReason::ConnectionLost)
        return;
    QString text = AHeadline;
    if (!AFailure.Text.isEmpty())
        text += QChar('\n') + AFailure.Text;
    if (AFailure.Details.isEmpty())
        Error(text);
    else
        ErrorWithDetails(text, AFailure.Details);
}
