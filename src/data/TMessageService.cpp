#include "TMessageService.h"

#include "TDbError.h"

bool TMessageService::Guard(const std::function<void()> &AWork)
{
    try {
        AWork();
        return true;
    } catch (const TConnectionLost &) {
        // Already told when the connection was found gone.
        return false;
    } catch (const std::exception &e) {
        Error(ExceptionText(e));
        return false;
    }
}
