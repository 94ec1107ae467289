#include "TFormClientVisits.h"

#include "ui_TFormClientVisits.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TGridExport.h"

#include <QTreeWidget>

namespace {

// The widths the window's columns have at least.
const QList<int> ColumnWidths = {66, 100, 100, 368};

} // namespace

TFormClientVisits::TFormClientVisits(TDModule &ADModule, TMessageService &AMessages,
                                     QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientVisits>())
    , FDModule(ADModule)
{
    ui->setupUi(this);
    FExport = new TGridExport(this, ui->treeList, AMessages);
    setFixedSize(size());
    TFrontDesk::SetUpTree(
        ui->treeList,
        {QString(), tr("Время входа"), tr("Время выхода"), tr("Услуги"), tr("Комментарий")},
        ColumnWidths);
    ui->treeList->setRootIsDecorated(false);
    TDisplayFormat::NameFieldsByLabels(this);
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
    FExport->SetTitle(windowTitle() + QStringLiteral(" - ") + ui->editClient->text());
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
        // An open visit has no exit yet: its cell stays empty. The comment is the check-out's.
        auto *item = new QTreeWidgetItem(tree, {QString::number(visit.Id),
                                                TDisplayFormat::DateTime(visit.InTime),
                                                TDisplayFormat::DateTime(visit.OutTime),
                                                names.join(QStringLiteral(", ")), visit.Comments});
        // What a workbook takes of the row: the number and the moments as such.
        item->setData(0, TGridExport::CellValueRole, visit.Id);
        item->setData(1, TGridExport::CellValueRole, visit.InTime);
        item->setData(2, TGridExport::CellValueRole, visit.OutTime);
    }
    FitColumns(tree, ColumnWidths);
}
