/*
 * Turns a failed write of the data module into a TWriteFailure that holds a reason, the text shown
 * to the operator and the engine's own text. FromException first tests the program's own exception
 * types with dynamic_cast: refusals, a lost connection and update conflicts. Any other exception
 * has its message sorted by keywords in FromEngineText. ReasonOf maps each refusal kind onto the
 * reason of the same name, and the static text functions supply the wording shared with other
 * writers.
 */
#include "TWriteFailure.h"

#include "TDbError.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Every text here is translated under the context "TWriteFailure", so a translation file must list
// them under that context.
QString Tr(const char *AText)
{
    return QCoreApplication::translate("TWriteFailure", AText);
}

// The value after the switch is returned only for a kind outside the enumerators, such as an
// integer cast to TKind, and it counts as Constraint.
TWriteFailure::TReason ReasonOf(TWriteRefused::TKind AKind)
{
    switch (AKind) {
    case TWriteRefused::TKind::RecordGone:
        return TWriteFailure::TReason::RecordGone;
    case TWriteRefused::TKind::Amount:
        return TWriteFailure::TReason::Amount;
    case TWriteRefused::TKind::LowBalance:
        return TWriteFailure::TReason::LowBalance;
    case TWriteRefused::TKind::Constraint:
        return TWriteFailure::TReason::Constraint;
    }
    return TWriteFailure::TReason::Constraint;
}

// The engine's error, told apart by its own words (the driver gives no other code for them).
TWriteFailure FromEngineText(const QString &AText)
{
    // The match ignores letter case and searches the whole text, so a keyword on any line of the
    // engine's message counts.
    const auto has = [&AText](const char *AWords) {
        return AText.contains(QLatin1String(AWords), Qt::CaseInsensitive);
    };
    TWriteFailure failure;
    // Details keeps the full engine text in every branch below, including the fallback.
    failure.Details = AText;
    // The engine's first line is the same for a text too long and an amount too large
    // ("arithmetic exception, numeric overflow, or string truncation"): the lines after it
    // tell which.
    if (has("string right truncation")) {
        failure.Reason = TWriteFailure::TReason::Constraint;
        // For a message holding "expected length 40", the operator is told the limit of 40
        // characters. Without that phrase, the general text is used.
        static const QRegularExpression expected(QStringLiteral("expected length (\\d+)"));
        const QRegularExpressionMatch match = expected.match(AText);
        failure.Text
            = match.hasMatch()
                  ? Tr("Текст длиннее допустимого: не более %1 символов.").arg(match.captured(1))
                  : Tr("Текст длиннее, чем допускает база данных.");
    } else if (has("numeric overflow") || has("numeric value is out of range")) {
        failure.Reason = TWriteFailure::TReason::Amount;
        failure.Text = TWriteFailure::AmountText();
    } else if (has("violation of FOREIGN KEY")) {
        failure.Reason = TWriteFailure::TReason::RecordGone;
        failure.Text = Tr("Связанная запись больше не существует: возможно, её удалили на другом "
                          "рабочем месте.");
    } else if (has("violation of PRIMARY or UNIQUE KEY")) {
        failure.Reason = TWriteFailure::TReason::Constraint;
        failure.Text = Tr("Такая запись уже есть в базе данных.");
    } else if (has("validation error") || has("CHECK constraint")) {
        failure.Reason = TWriteFailure::TReason::Constraint;
        failure.Text = Tr("Значение не допускается базой данных.");
    } else {
        // Any message that none of the keywords matches becomes Database, with the general text.
        failure.Reason = TWriteFailure::TReason::Database;
        failure.Text = TWriteFailure::DatabaseText();
    }
    return failure;
}

} // namespace

TWriteFailure TWriteFailure::FromException(const std::exception &AError)
{
    // The program's own types are tested before the text is read. A refusal gets no Details,
    // because Refused leaves them empty.
    if (const auto *refused = dynamic_cast<const TWriteRefused *>(&AError))
        return Refused(ReasonOf(refused->Kind()), refused->Message());
    if (const auto *lost = dynamic_cast<const TConnectionLost *>(&AError)) {
        // The message that the connection is gone is the one the program has always shown.
        TWriteFailure failure;
        failure.Reason = TReason::ConnectionLost;
        const QString text = lost->Message();
        // The message is split at its first newline. For example, "Connection lost\nnetwork down"
        // gives the Text "Connection lost" and the Details "network down". Without a newline, the
        // whole message is the Text and Details stays empty.
        const qsizetype lineEnd = text.indexOf(QChar('\n'));
        failure.Text = lineEnd < 0 ? text : text.left(lineEnd);
        failure.Details = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
        return failure;
    }
    if (const auto *conflict = dynamic_cast<const TUpdateConflict *>(&AError)) {
        TWriteFailure failure;
        failure.Reason = TReason::Conflict;
        failure.Text = ConflictText();
        failure.Details = conflict->Message();
        return failure;
    }
    // Only an exception of none of the three types above reaches the keyword check.
    return FromEngineText(ExceptionText(AError));
}

TWriteFailure TWriteFailure::Refused(TReason AReason, const QString &AText)
{
    TWriteFailure failure;
    failure.Reason = AReason;
    failure.Text = AText;
    return failure;
}

QString TWriteFailure::GoneText(TRecord ARecord)
{
    switch (ARecord) {
    case TRecord::Client:
        return Tr("Клиент не найден: возможно, его удалили на другом рабочем месте.");
    case TRecord::Service:
        return Tr("Услуга не найдена: возможно, её удалили на другом рабочем месте.");
    case TRecord::Packet:
        return Tr("Пакет не найден: возможно, его удалили на другом рабочем месте.");
    case TRecord::Room:
        return Tr("Помещение не найдено: возможно, его удалили на другом рабочем месте.");
    case TRecord::Operator:
        return Tr("Пользователь не найден: возможно, его удалили на другом рабочем месте.");
    }
    // This line is reached only for a TRecord value outside its enumerators.
    return DatabaseText();
}

QString TWriteFailure::ConflictText()
{
    return Tr("Другое рабочее место в тот же момент изменяло те же данные. Операция не "
              "выполнена, её можно повторить.");
}

QString TWriteFailure::DatabaseText()
{
    return Tr("Ошибка базы данных: данные не записаны.");
}

QString TWriteFailure::AmountText()
{
    return Tr("Сумма вне допустимых пределов.");
}

QString TWriteFailure::NegativePriceText()
{
    return Tr("Стоимость не может быть меньше нуля.");
}
