#pragma once

#include "TRecords.h"

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFormClient;
}
class QButtonGroup;
class TDModule;
class TMessageService;

// The client editor: registers a new client or changes an existing one. Lives for the whole
// run, so a new client starts with the gender chosen at the previous use.
class TFormClient : public QDialog
{
    Q_OBJECT

public:
    TFormClient(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClient() override;

    // A new client when AClientId < 1, else the client with that Id. True only when the operator
    // saved and the data module stored the client.
    bool Execute(int AClientId);
    const TClient &Client() const { return FClient; }
    // Asks for the picture file of "Загрузить…"; empty when the operator gave none. Tests
    // answer without a dialog.
    void SetPhotoFileChooser(std::function<QString()> AChooser)
    {
        FChoosePhotoFile = std::move(AChooser);
    }
    // Whether a camera is there for "Снять с камеры", asked each time the editor opens (a
    // camera may be plugged in meanwhile). Tests answer their own.
    void SetCameraCheck(std::function<bool()> ACheck) { FHasCamera = std::move(ACheck); }

private:
    // Stores the fields; false when the database refused them (FClient unchanged).
    bool Save();
    void FillFields();
    void ReadFields();
    void LoadPhoto();
    void TakePhoto();
    void DeletePhoto();
    void ShowPhoto();

    std::unique_ptr<Ui::TFormClient> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    QButtonGroup *FGenderGroup = nullptr;
    TClient FClient;
    // The photo as it will be stored at the next save; empty: none.
    QByteArray FPhoto;
    bool FPhotoChanged = false;
    std::function<QString()> FChoosePhotoFile;
    std::function<bool()> FHasCamera;
};
