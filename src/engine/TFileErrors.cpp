#include "TFileErrors.h"

#include <cerrno>

QString FileErrorText(int AErrno)
{
    switch (AErrno) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("нет места на диске");
    case ENOENT:
        return QStringLiteral("файл или папка не найдены");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case ENOTDIR:
        return QStringLiteral("на месте папки находится файл");
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case 0:
        return QStringLiteral("неизвестная ошибка");
    default:
        return QStringLiteral("системная ошибка %1").arg(AErrno);
    }
}
