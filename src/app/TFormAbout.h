#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class TDModule;

namespace Ui {
class TFormAbout;
}

// What "О программе" tells: the versions and where the program keeps its files.
struct TAboutFacts
{
    QString ProgramVersion;
    QString SchemaVersion;
    QString Database;
    QString Config;
    QString Backups;
};

// "О программе": the program's version, the database's schema version, and where the
// database, config.xml and the archives are.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *AParent = nullptr);
    ~TFormAbout() override;

    // The facts of this run, from the data module (none when ADModule is null) and ConfigData.
    // The schema version is read from the open database; a failed read throws.
    static TAboutFacts Collect(TDModule *ADModule);
    void SetFacts(const TAboutFacts &AFacts);
    // Shows the facts of this run modally.
    void Execute(TDModule *ADModule);

private:
    std::unique_ptr<Ui::TFormAbout> ui;
};
