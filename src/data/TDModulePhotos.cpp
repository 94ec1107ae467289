/*
 * Keeps one JPEG per client in CLIENT_PHOTOS and reads, replaces or removes it. GetClientPhoto
 * gives an empty array when the id is not positive or no row exists. SetClientPhoto refuses empty
 * data and then, in one write, checks the client row, stores the photo and logs the change.
 * DeleteClientPhoto logs only when a row was actually removed.
 */
#include "TDModule.h"

#include "TSalesHelpers.h"
#include "TSqlRunner.h"

// Client photos: one JPEG per client in a table of its own, which no list reads.

QByteArray TDModule::GetClientPhoto(int AClientId)
{
    QByteArray photo;
    // A non-positive id returns the empty array without any query.
    if (AClientId <= 0)
        return photo;
    FSql.Select({"SELECT PHOTO FROM CLIENT_PHOTOS WHERE ID_CLIENT = :clientId_"},
                {{"clientId_", AClientId}},
                [&](const TSqlRow &ARow) { photo = ARow.Value("PHOTO").toByteArray(); });
    return photo;
}

bool TDModule::SetClientPhoto(int AClientId, const QByteArray &AJpeg)
{
    // Empty data is refused before any write begins, so nothing is stored or logged.
    if (AJpeg.isEmpty())
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Фото пустое: сохранять нечего."));
    return RunWrite([&] {
        TSales::RequireRow(FSql, "CLIENTS", AClientId, TWriteFailure::TRecord::Client);
        // MATCHING (ID_CLIENT) replaces an existing photo instead of adding a second row, which
        // keeps one photo per client.
        FSql.Exec(
            {"UPDATE OR INSERT INTO CLIENT_PHOTOS (ID_CLIENT, PHOTO, CREATED_BY, CREATED_TIME)",
             " VALUES (:clientId_, :photo_, :createdBy_, :createdTime_)", " MATCHING (ID_CLIENT)"},
            {{"clientId_", AClientId},
             {"photo_", AJpeg},
             {"createdBy_", CurrentUser.Id},
             {"createdTime_", Now()}});
        WriteLog(CurrentUser.Id, AClientId, TActionLog::ClientChanged, AClientId, 0, QVariant(),
                 QStringLiteral("фото"));
    });
}

bool TDModule::DeleteClientPhoto(int AClientId)
{
    return RunWrite([&] {
        // The log entry is written only when the delete removed a row; deleting a photo that does
        // not exist still runs the write but logs nothing.
        if (FSql.Exec({"DELETE FROM CLIENT_PHOTOS WHERE ID_CLIENT = :clientId_"},
                      {{"clientId_", AClientId}})
            > 0)
            WriteLog(CurrentUser.Id, AClientId, TActionLog::ClientChanged, AClientId, 0, QVariant(),
                     QStringLiteral("фото удалено"));
    });
}
