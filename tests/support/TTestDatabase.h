#pragma once

// Tests read and write the rows of their database through the module's statement runner.
#include "TSqlRunner.h"

#include <QString>
#include <QTemporaryDir>

class TDModule;

// A fresh database for one test case: a copy of a pristine file that is made once per test
// process from db/schema.sql, in a temporary folder that disappears with the object.
class TTestDatabase
{
public:
    TTestDatabase();

    bool IsValid() const { return !FPath.isEmpty(); }
    QString Path() const { return FPath; }
    QString Folder() const { return FDir.path(); }
    QString Error() const { return FError; }

    // Opens the copy in AModule (one attempt); false on failure.
    bool Open(TDModule &AModule) const;

    // The pristine file (made on first use); empty with AError set on failure.
    static QString PristinePath(QString *AError);

private:
    QTemporaryDir FDir;
    QString FPath;
    QString FError;
};
