#pragma once

class DataSet;

// The journal grids' data sets over the statements of JournalQueries
// (parameter :zn, :z for the documents of one Z report, :di_chek for the lines
// of one document), their values left to the master data sets.
namespace JournalViews {

void zReports(DataSet &dataSet);      // tb_z of the register, by Z number
void documents(DataSet &dataSet);     // tb_ch of one Z report
void documentLines(DataSet &dataSet); // tb_pr of one document

} // namespace JournalViews
