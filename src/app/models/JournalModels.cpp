/*
 * Builds the column lists of the journal tab's three query models; each constructor hands its list
 * to QueryTableModel, which shows columns in list order. Each list has as many entries as its
 * class's Column enum names before ColumnCount, in the same order: 14 for Z reports, 10 for
 * documents, 8 for lines.
 */
#include "app/models/JournalModels.h"

using namespace CellAlignment;

namespace
{
using Column = QueryTableModel::Column;
// Equals GridColumn's own default width; some 64-pixel columns below are written as literals
// instead.
constexpr int DefaultWidth = 64;

// Field names are ASCII and read as Latin-1, while titles hold Cyrillic and are decoded as UTF-8.
// Braces fill GridColumn in its member order: field, title, width, alignment.
Column col(const char *field, const char *title, int width, Qt::Alignment alignment)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, alignment};
}
} // namespace

ZReportsModel::ZReportsModel(Database &database, QObject *parent)
    : QueryTableModel(database,
                      {col("z", "Z отчёт", 65, Left), col("data_z", "Дата отчёта", 135, Centre),
                       col("NChk", "кол.чеков", 80, Left), col("NRet", "кол.врзвратов", 80, Left),
                       col("STax0", "оборот Н", 80, Right), col("STax1", "оборот А", 80, Right),
                       col("STax2", "оборот Б", 80, Right), col("STax3", "оборот В", 80, Right),
                       col("STax4", "оборот Г", 80, Right), col("SRet0", "возврат Н", 60, Right),
                       col("SRet1", "возврат А", 60, Right), col("SRet2", "возврат Б", 60, Right),
                       col("SRet3", "возврат В", 60, Right), col("SRet4", "возврат Г", 60, Right)},
                      parent)
{
}

// Every payment and discount column is right-aligned like the other money columns.
DocumentsModel::DocumentsModel(Database &database, QObject *parent)
    : QueryTableModel(database,
                      {col("di_chek", "ID Чек", DefaultWidth, Centre), col("z", "z", DefaultWidth, Centre),
                       col("data_ch", "время", 110, Centre), col("type_ch", "тип", 80, Centre),
                       col("sum_ch", "наличн.", DefaultWidth, Right), col("sum_ch2", "чек", 64, Right),
                       col("sum_ch3", "кредит", 64, Right), col("sum_ch4", "карта", 64, Right),
                       col("sum_ch5", "оплата", 64, Right), col("sum_disc", "дисконт", 64, Right)},
                      parent)
{
}

DocumentLinesModel::DocumentLinesModel(Database &database, QObject *parent)
    : QueryTableModel(database,
                      {col("di_chek", "ID чека", 60, Centre), col("data_pr", "время", 110, Centre),
                       col("code_pr", "код ", 60, Centre), col("name_pr", "Наименование", DefaultWidth, Left),
                       col("tax_pr", "налог", 40, Centre), col("price_pr", "цена", 60, Left),
                       col("qty_pr", "кол-во", 50, Left), col("sum_pr", "сумма", 75, Left)},
                      parent)
{
}
