#pragma once

#include "TFrontDeskFixture.h"
#include "TGridView.h"
#include "TGuiInput.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

// A fresh database with the rows of the front-desk tests, a catalogue editor and its list
// window (made by Show), and the operator's steps on them.
template<class TEditor, class TList> struct TCatalogFixture : TFrontDeskFixture
{
    std::unique_ptr<TEditor> Editor;
    std::unique_ptr<TList> Form;

    bool Start()
    {
        if (!Open())
            return false;
        Editor = std::make_unique<TEditor>(Dm, Messages);
        return true;
    }
    void Show()
    {
        Form = std::make_unique<TList>(Dm, Messages, *Editor);
        Form->show();
    }
    template<class T> T *Field(const char *AName) const
    {
        return Editor->template findChild<T *>(QLatin1String(AName));
    }
    // Opens the editor through AOpen; AWhileShown acts on it. False when it never showed.
    bool Edit(const std::function<bool()> &AOpen, const std::function<void()> &AWhileShown,
              bool *AStored = nullptr)
    {
        return TGuiInput::RunModal(Editor.get(), AOpen, AWhileShown, AStored);
    }
    // Double clicks the list's row at AIndex; AWhileShown acts on the editor it opens.
    bool EditInList(const QModelIndex &AIndex, const std::function<void()> &AWhileShown,
                    bool *AStored = nullptr)
    {
        return Edit(
            [&] {
                TGuiInput::DoubleClickCell(Form->Grid(), AIndex);
                return true;
            },
            AWhileShown, AStored);
    }
    // "Удалить", with the answer to its question.
    void ClickDelete(bool AYes)
    {
        Messages.SetNextAnswer(AYes);
        QTest::mouseClick(Form->template findChild<QPushButton *>("buttonDelete"), Qt::LeftButton);
    }
    QStringList Captions() const
    {
        const QAbstractItemModel *model = Form->Grid()->model();
        QStringList captions;
        for (int i = 0; i < model->columnCount(); ++i)
            captions << model->headerData(i, Qt::Horizontal).toString();
        return captions;
    }
};
