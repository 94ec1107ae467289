#pragma once

#include "TListWindow.h"

#include <memory>

namespace Ui {
class TFormClientsInside;
}
class TClientsInsideTableModel;
class TDModule;

// "Сейчас в клубе", an MDI child: the clients inside now with their check-in, time inside,
// services, rooms and balance, and how many they are. A double click makes the client current.
class TFormClientsInside : public TListWindow
{
    Q_OBJECT

public:
    TFormClientsInside(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientsInside() override;

    // Reads the open visits anew; the visit focused before keeps the focus. On a database error
    // the grid keeps its rows and the error is shown.
    void RefreshTable() override;
    TClientsInsideTableModel *Model() const { return FModel; }

signals:
    // CurrentClient was read anew after a double click on a row.
    void CurrentClientChanged();

protected:
    // The double click: the client of the visit AVisitId becomes the current client.
    void EditItem(int AVisitId) override;
    QModelIndex IndexToFocus() const override;

private:
    std::unique_ptr<Ui::TFormClientsInside> ui;
    TDModule &FDModule;
    TClientsInsideTableModel *FModel = nullptr;
    int FFocusedVisit = 0;
};
