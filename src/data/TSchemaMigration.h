#pragma once

#include <QList>
#include <QString>

#include <functional>

class TSqlRunner;

// Brings a database made by an older version of the program up to the schema of db/schema.sql
// (built into the program), keeping its data.
namespace TSchemaMigration {

// The schema version ("DB_VERSION") of db/schema.sql, which this program needs.
constexpr int CurrentVersion = 9;

// When a step runs. Firebird makes new columns usable only once their transaction has been
// committed, so every structure change of a migration runs in one transaction and the data
// changes in the next; "DB_VERSION" is raised in the last one.
enum class TStage { Structure, Data };

// One change that a version brings. IsDone tells whether the database already has it: a
// migration that was interrupted finishes at the next start, and a database made elsewhere
// with part of the structure gets only what it lacks.
struct TStep
{
    int Version = 0;
    TStage Stage = TStage::Structure;
    QString Name;
    std::function<bool(const TSqlRunner &)> IsDone;
    std::function<void(const TSqlRunner &)> Apply;
};

// Every step of every version, in the order they run.
const QList<TStep> &Steps();

// Runs the steps of the versions after AFromVersion that are not done yet, then sets
// "DB_VERSION" to CurrentVersion; the version reached. ALastTransaction (tests) stops after that
// many committed transactions (1: structure, 2: data), as an interruption would. Throws TDbError
// naming the step that failed; that step's transaction is then rolled back.
int Migrate(const TSqlRunner &ASql, int AFromVersion, int ALastTransaction = -1);

// The statement of db/schema.sql that creates the trigger, index or table AName (as written
// there, without its terminator); empty when the schema has none.
QString SchemaStatement(const QString &AKind, const QString &AName);

} // namespace TSchemaMigration
