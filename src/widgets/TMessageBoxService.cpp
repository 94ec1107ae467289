#include "TMessageBoxService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString Title()
{
    return QApplication::applicationName();
}

} // namespace

void TMessageBoxService::Error(const QString &AText)
{
    QMessageBox::critical(FParent, Title(), AText, QMessageBox::Cancel);
}

void TMessageBoxService::ErrorWithDetails(const QString &AText, const QString &ADetails)
{
    QMessageBox box(QMessageBox::Critical, Title(), AText, QMessageBox::Cancel, FParent);
    box.setDetailedText(ADetails);
    box.exec();
}

void TMessageBoxService::Warning(const QString &AText)
{
    QMessageBox::warning(FParent, Title(), AText, QMessageBox::Cancel);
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
