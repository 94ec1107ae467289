#include "TMessageService.h"

#include "TDbError.h"

bool TMessageService::Guard(const std::function<void()> &AWork)
{
    try {
        AWork();
        return true;
    } catch (const std::exception &e) {
        Error(ErrorText(e));
        return false;
    }
}

QString TMessageService::ErrorText(const std::exception &AError)
{
    if (const auto *dbError = dynamic_cast<const TDbError *>(&AError))
        return dbError->Message();
    return QString::fromUtf8(AError.what());
}
