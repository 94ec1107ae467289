#include "TMessageBoxService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString Title()
{
    return QApplication::applicationName();
}

} // namespace

// A box that only tells closes with "OK": "Отмена" would read as a choice not to do something.
void TMessageBoxService::Error(const QString &AText)
{
    QMessageBox::critical(FParent, Title(), AText, QMessageBox::Ok);
}

void TMessageBoxService::ErrorWithDetails(const QString &AText, const QString &ADetails)
{
    QMessageBox box(QMessageBox::Critical, Title(), AText, QMessageBox::Ok, FParent);
    box.setDetailedText(ADetails);
    box.exec();
}

void TMessageBoxService::Warning(const QString &AText)
{
    QMessageBox::warning(FParent, Title(), AText, QMessageBox::Ok);
}

void TMessageBoxService::Information(const QString &AText)
{
    QMessageBox::information(FParent, Title(), AText, QMessageBox::Ok);
}

bool TMessageBoxService::Confirm(const QString &AText)
{
    return QMessageBox::question(FParent, Title(), AText, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}
