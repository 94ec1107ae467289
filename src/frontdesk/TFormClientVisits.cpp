#include "TFormClientVisits.h"

#include "ui_TFormClientVisits.h"

#include "TDModule.h"
#include "TFrontDesk.h"

#include <QTreeWidget>

TFormClientVisits::TFormClientVisits(TDModule &ADModule, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientVisits>())
    , FDModule(ADModule)
{
    ui->setupUi(this);
    setFixedSize(size());
    TFrontDesk::SetUpTree(ui->treeList,
                          {QString(), tr("Время входа"), tr("Время выхода"), tr("Услуги")},
                          {66, 100, 100, 368});
    ui->treeList->setRootIsDecorated(false);
    // Nothing is chosen in this window: "Выбрать" closes it like "Закрыть".
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSelect, &QPushButton::clicked, this, &QDialog::reject);
}

TFormClientVisits::~TFormClientVisits() = default;

bool TFormClientVisits::Execute(PClient AClient)
{
    FVisitList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    FClientId = AClient->Id;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    RefreshTree();
    exec();
    return false;
}

void TFormClientVisits::RefreshTree()
{
    FVisitList = FDModule.GetClientVisitListWithServices(FClientId);
    QTreeWidget *tree = ui->treeList;
    tree->clear();
    for (const TVisit &visit : std::as_const(FVisitList)) {
        QStringList names;
        for (const TService &service : visit.Services)
            names << service.Name;
        // An open visit has no exit yet: its cell stays empty.
        new QTreeWidgetItem(
            tree, {QString::number(visit.Id), TFrontDesk::DateTimeCell(visit.InTime),
                   TFrontDesk::DateTimeCell(visit.OutTime), names.join(QStringLiteral(", "))});
    }
}
