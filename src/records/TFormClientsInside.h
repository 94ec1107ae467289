#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TFormClientsInside;
}
class QModelIndex;
class TClientsInsideTableModel;
class TDModule;
class TMessageService;

// "Сейчас в клубе", an MDI child: the clients inside now with their check-in, time inside,
// services, rooms and balance. A double click makes the client current.
class TFormClientsInside : public QWidget
{
    Q_OBJECT

public:
    TFormClientsInside(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientsInside() override;

    // Reads the open visits anew. On a database error the grid keeps its rows and the error is
    // shown.
    void RefreshTable();
    TClientsInsideTableModel *Model() const { return FModel; }

signals:
    // CurrentClient was read anew after a double click on a row.
    void CurrentClientChanged();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void OnDoubleClicked(const QModelIndex &AIndex);

    std::unique_ptr<Ui::TFormClientsInside> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TClientsInsideTableModel *FModel = nullptr;
    bool FShown = false;
    bool FColumnsFitted = false;
};
