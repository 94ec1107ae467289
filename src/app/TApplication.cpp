#include "TApplication.h"

#include "TDbError.h"
#include "TMessageService.h"

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const TDbError &e) {
        if (FMessages)
            FMessages->Error(e.Message());
    } catch (const std::exception &e) {
        if (FMessages)
            FMessages->Error(QString::fromUtf8(e.what()));
    }
    return false;
}
