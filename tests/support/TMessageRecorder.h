/*
 * Records each call of the message interface, in arrival order, as a kind, text and details, so a
 * test can check what the code under test reported. Confirm answers come from the queue that
 * SetNextAnswer fills.
 */
#pragma once

#include "TMessageService.h"

#include <QList>
#include <QString>
#include <QStringList>

// The message service of the tests: remembers every message and answers confirmations from a
// queue (Yes when the queue is empty).
class TMessageRecorder : public TMessageService
{
public:
    struct TMessage
    {
        QString Kind; // "error", "warning", "information", "confirm"
        QString Text;
        QString Details;
    };

    void Error(const QString &AText) override
    {
        FMessages << TMessage{QStringLiteral("error"), AText, QString()};
    }
    void ErrorWithDetails(const QString &AText, const QString &ADetails) override
    {
        FMessages << TMessage{QStringLiteral("error"), AText, ADetails};
    }
    void Warning(const QString &AText) override
    {
        FMessages << TMessage{QStringLiteral("warning"), AText, QString()};
    }
    void Information(const QString &AText) override
    {
        FMessages << TMessage{QStringLiteral("information"), AText, QString()};
    }
    bool Confirm(const QString &AText) override
    {
        FMessages << TMessage{QStringLiteral("confirm"), AText, QString()};
        // Each confirmation takes one queued answer, first queued first; once the queue is empty,
        // every further confirmation is answered Yes.
        return FAnswers.isEmpty() ? true : FAnswers.takeFirst();
    }

    void SetNextAnswer(bool AYes) { FAnswers << AYes; }
    const QList<TMessage> &Messages() const { return FMessages; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto &m : FMessages)
            texts << m.Text;
        return texts;
    }
    // Kind is compared exactly, so Count("confirm") counts confirmations whether they were
    // answered Yes or No.
    int Count(const QString &AKind) const
    {
        int n = 0;
        for (const auto &m : FMessages)
            n += m.Kind == AKind ? 1 : 0;
        return n;
    }
    // Forgets the recorded messages only; answers still queued stay for the next confirmations.
    void Clear() { FMessages.clear(); }

private:
    QList<TMessage> FMessages;
    QList<bool> FAnswers;
};
