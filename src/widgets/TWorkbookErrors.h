#pragma once

#include "TFilePlacement.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <xlsxwriter.h>

#include <cerrno>

// Collects the first error of the libxlsxwriter calls that build a workbook's content, and
// tells it in Russian (the library's own texts are English).
class TWorkbookErrors
{
public:
    void Check(lxw_error AError)
    {
        if (AError != LXW_NO_ERROR && FFirst == LXW_NO_ERROR)
            FFirst = AError;
    }
    bool Failed() const { return FFirst != LXW_NO_ERROR; }
    QString Text() const
    {
        switch (FFirst) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("не хватило памяти");
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return QStringLiteral("текст ячейки длиннее 32 767 знаков");
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return QStringLiteral("строк или колонок больше, чем вмещает лист");
        default:
            return QStringLiteral("книга не составлена (ошибка %1 библиотеки xlsxwriter)")
                .arg(int(FFirst));
        }
    }

private:
    lxw_error FFirst = LXW_NO_ERROR;
};

// A new workbook written into AFile's temporary file, with the library's own temporary files
// beside it (not in the system's folder, which may be small); with AConstantMemory rows go to
// the file as they are written. Null, with AFile's error set, when it cannot be made.
inline lxw_workbook *NewWorkbook(TFilePlacement &AFile, const QString &AFileName,
                                 bool AConstantMemory)
{
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(AFileName).absolutePath());
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    options.constant_memory = AConstantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book
        = workbook_new_opt(QFile::encodeName(AFile.TemporaryName()).constData(), &options);
    if (!book)
        AFile.Fail(ENOMEM);
    return book;
}

// Closes ABook, which writes it out into AFile's temporary file, and puts the file in place:
// false, with AFile's error set, when the close failed (the system's error number tells why),
// AErrors saw a failure in the content, or the file could not be placed.
inline bool CloseWorkbook(lxw_workbook *ABook, TFilePlacement &AFile,
                          const TWorkbookErrors &AErrors)
{
    errno = 0;
    const lxw_error closed = workbook_close(ABook);
    const int code = errno;
    if (closed != LXW_NO_ERROR)
        return AFile.Fail(code);
    if (AErrors.Failed())
        return AFile.Fail(AErrors.Text());
    return AFile.Commit();
}
