/*
 * Builds one pristine database from the schema script per process, caching its path or its error
 * in statics. Each TTestDatabase then gets its own copy of that file in a temporary folder.
 */
#include "TTestDatabase.h"

#include "TDModule.h"
#include "TDatabaseCreator.h"

#include <QDir>
#include <QFile>

namespace {

QTemporaryDir &PristineDir()
{
    // A function-local static, so the folder and the pristine file in it last until the process
    // ends and serve every test case.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

QString TTestDatabase::PristinePath(QString *AError)
{
    static QString path;
    static QString error;
    // Once either a path or an error is stored, later calls return it without building again.
    if (path.isEmpty() && error.isEmpty()) {
        const QString script = TDatabaseCreator::LoadSchemaScript(&error);
        if (!script.isEmpty()) {
            const QString candidate = PristineDir().path() + QStringLiteral("/pristine.fdb");
            if (TDatabaseCreator::CreateDatabase(candidate, script, &error, false))
                path = candidate;
        }
    }
    if (AError)
        *AError = error;
    return path;
}

TTestDatabase::TTestDatabase()
{
    const QString pristine = PristinePath(&FError);
    if (pristine.isEmpty())
        return;
    const QString target = FDir.path() + QStringLiteral("/database.fdb");
    if (!QFile::copy(pristine, target)) {
        FError = QStringLiteral("cannot copy the pristine database");
        return;
    }
    // Made owner readable and writable, so the test can write to the copy whatever mode the
    // pristine file had.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    FPath = target;
}

bool TTestDatabase::Open(TDModule &AModule) const
{
    return IsValid() && AModule.OpenDatabase(FPath);
}
