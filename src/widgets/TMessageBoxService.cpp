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
