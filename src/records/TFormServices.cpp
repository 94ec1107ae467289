/*
 * Lists the catalogue services together with their room names. The table is defined column by
 * column, and SetCellValue gives the price and date columns a second, raw value beside their text.
 * ReadRows joins each service to its room name using one name map. Editing opens the shared
 * TFormService, then reads that one service and its room name again to rewrite its row.
 */
#include "TFormServices.h"

#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFormService.h"
#include "TListTexts.h"

namespace {

using TRow = TServiceListRow;

// An invalid time shows an empty cell; a start time of 9:05 shows as "09:05".
QVariant Time(const QTime &ATime)
{
    return ATime.isValid() ? ATime.toString(QStringLiteral("HH:mm")) : QString();
}

} // namespace

TFormServices::TFormServices(TDModule &ADModule, TMessageService &AMessages,
                             TFormService &AFormService, QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , FDModule(ADModule)
    , FFormService(AFormService)
{
    setWindowTitle(tr("Список услуг"));
    resize(1210, 561);
    // Only the data module pointer is captured by the period-type column, so that cell calls
    // GetPeriodTypeStr each time it is read.
    TDModule *dm = &FDModule;
    // Columns are numbered from 0 in this order; the SetCellValue calls below rely on these
    // numbers: 2 is the price, 5 the start date and 9 the stop date.
    FModel = new TListModel<TRow>(
        {{{tr("ID"), TListColumn::Number, 60},
          [](const TRow &R) {
              return QVariant(R.Service.Id);
          }},
         {{tr("Название"), TListColumn::Text, 200},
          [](const TRow &R) {
              return QVariant(TListTexts::Name(R.Service.Name));
          }},
         {{tr("Стоимость"), TListColumn::Number, 100},
          [](const TRow &R) {
              return QVariant(PriceText(R.Service.Price));
          }},
         {{tr("Активен"), TListColumn::Check, 62},
          [](const TRow &R) {
              return QVariant(R.Service.IsActive);
          }},
         {{tr("Колич."), TListColumn::Number, 60},
          [](const TRow &R) {
              return QVariant(R.Service.CountInit);
          }},
         {{tr("Дата начала"), TListColumn::Text, 90},
          [](const TRow &R) {
              return QVariant(TDisplayFormat::Date(R.Service.StartDate));
          }},
         {{tr("Время начала"), TListColumn::Text, 90},
          [](const TRow &R) {
              return Time(R.Service.StartTime);
          }},
         {{tr("Период"), TListColumn::Number, 60},
          [](const TRow &R) {
              return QVariant(R.Service.Period);
          }},
         {{tr("Тип периода"), TListColumn::Text, 90},
          [dm](const TRow &R) {
              return QVariant(dm->GetPeriodTypeStr(R.Service.PeriodType));
          }},
         {{tr("Дата окончания"), TListColumn::Text, 100},
          [](const TRow &R) {
              return QVariant(TDisplayFormat::Date(R.Service.StopDate));
          }},
         {{tr("Время окончания"), TListColumn::Text, 100},
          [](const TRow &R) {
              return Time(R.Service.StopTime);
          }},
         {{tr("Зал"), TListColumn::Text, 150},
          [](const TRow &R) {
              return QVariant(R.RoomName);
          }},
         {{tr("Вместимость"), TListColumn::Number, 90},
          [](const TRow &R) {
              return QVariant(R.Service.Volume);
          }},
         {{tr("Описание"), TListColumn::Comment, 0},
          [](const TRow &R) {
              return QVariant(TListTexts::Comments(R.Service.Comments));
          }}},
        [](const TRow &R) { return R.Service.Id; }, this);
    // The workbook takes the price as an amount and the dates as dates.
    FModel->SetCellValue(2, [](const TRow &R) { return QVariant::fromValue(R.Service.Price); });
    // Adding or moving a column before these would shift the numbers 2, 5 and 9 off their columns.
    FModel->SetCellValue(5, [](const TRow &R) { return QVariant(R.Service.StartDate); });
    FModel->SetCellValue(9, [](const TRow &R) { return QVariant(R.Service.StopDate); });
    UseStandardForm(FModel);
    SetDeleteEnabled(true);
    SetEditEnabled(true);
}

QString TFormServices::PriceText(TMoney APrice)
{
    // The list shows the price in the same money format that TDisplayFormat gives elsewhere.
    return TDisplayFormat::Money(APrice);
}

QList<TServiceListRow> TFormServices::ReadRows()
{
    // The room names are read once for all services. A RoomId with no name, such as 0, gets an
    // empty room text.
    const QHash<int, QString> rooms = FDModule.GetRoomNames();
    QList<TRow> rows;
    for (const TService &service : FDModule.GetServiceList(false))
        rows << TRow{service, rooms.value(service.RoomId)};
    return rows;
}

void TFormServices::RefreshTable()
{
    Reload(FModel, [this] { return ReadRows(); });
}

TWriteFailure TFormServices::DeleteItem(int AId)
{
    return FDModule.DeleteServiceById(AId) ? TWriteFailure() : FDModule.LastWriteFailure();
}

void TFormServices::EditItem(int AId)
{
    // When the dialog was closed without a save, the row stays as it was.
    if (!FFormService.Execute(AId))
        return;
    // The service is read again after the save, and its row starts with an empty room name; an Id
    // of 0 means it was not found and the row is left alone.
    TRow row{FDModule.GetServiceById(AId), QString()};
    if (row.Service.Id == 0)
        return;
    // The room is looked up only when one is set, so a RoomId of 0 keeps the empty room name.
    if (row.Service.RoomId > 0)
        row.RoomName = FDModule.GetRoomById(row.Service.RoomId).Name;
    // UpdateRow finds the row to replace by the key R.Service.Id.
    FModel->UpdateRow(row);
}
