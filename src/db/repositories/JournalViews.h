#pragma once

class DataSet;
class QString;

// The statements and fields of the journal's views of one register: the window's
// grids show them, and a report reads them the same way wherever it is made.
// Each sets a data set's statement (parameter :zn, and :z for the documents of
// one Z report) and its declared fields.
namespace JournalViews {

void zReports(DataSet &dataSet);      // tb_z of the register, by Z number
void documents(DataSet &dataSet);     // tb_ch of one Z report
void documentLines(DataSet &dataSet); // tb_pr of one document
void salesLines(DataSet &dataSet);    // every tb_pr line of the register with a code
QString salesLinesStatement();        // its statement alone
void typeTotals(DataSet &dataSet);    // quantities by goods name and type (tb_k)

} // namespace JournalViews
