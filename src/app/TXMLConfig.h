#pragma once

#include <QString>

#include <stdexcept>

class QDomDocument;

// The placeholder configuration file could not be written.
class TConfigWriteError : public std::runtime_error
{
public:
    explicit TConfigWriteError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString())
    {}
};

// Writes the configuration skeleton when AFileName does not exist (an existing file is never
// changed), then loads the file into ADocument. A file that cannot be read as XML leaves
// ADocument empty without a word; a skeleton that cannot be written throws TConfigWriteError.
// A file that is not a regular one, or is larger than 1 MB, is not read: the result is then the
// warning to show (empty otherwise).
QString LoadXMLConfig(const QString &AFileName, QDomDocument &ADocument);

// The folder of config.xml, with its trailing slash: the program's folder AProgramPath when the
// program may write there, else the user's folder of the program's settings (made when missing),
// so an installed program writes nothing beside itself.
QString ConfigFolder(const QString &AProgramPath);

// The database location that config.xml names in its element <database> (a file, or a server's
// database as "host[/port]:path"); empty when it names none.
QString ConfigDatabaseLocation(const QDomDocument &ADocument);
