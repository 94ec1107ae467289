#pragma once

#include <QList>
#include <QString>

// The options of the OPTIONS table that the program reads and an administrator sets with the
// database tool: one row each. A new option joins the program by a row of KnownOptions(). The
// schema version ("DB_VERSION") is not among them: only the program's migration writes it.
struct TKnownOption
{
    QString Name;
    // The whole numbers allowed, both ends included.
    int Minimum = 0;
    int Maximum = 0;
    // The value the program takes where none is stored, or the stored one is not allowed.
    int Default = 0;
    // What it sets, as the tool lists it.
    QString Meaning;

    bool Allows(int AValue) const { return AValue >= Minimum && AValue <= Maximum; }
    // The stored text AValue as the program takes it: the number when it is allowed, the
    // maximum for a number above the range, else the default.
    int ValueOf(const QString &AValue) const;
    // "от 0 до 365, по умолчанию 30".
    QString RangeText() const;
};

const QList<TKnownOption> &KnownOptions();
// The option named AName (blanks around it ignored, letter case kept); null when none is.
const TKnownOption *FindKnownOption(const QString &AName);
