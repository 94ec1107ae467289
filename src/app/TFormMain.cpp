#include "TFormMain.h"

TFormMain::TFormMain(QWidget *AParent)
    : QMainWindow(AParent)
{
    setWindowTitle(QStringLiteral("Управление фитнес-центром"));
    resize(1199, 607);
}
