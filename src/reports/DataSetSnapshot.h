#pragma once

#include "reports/ReportTable.h"

#include <memory>

class DataSet;

// The rows of a data set as they stand (statement, filter and sort), copied so a
// report can read them on another thread while the data set moves on.
namespace DataSetSnapshot {
std::shared_ptr<ReportTable> take(const DataSet &dataSet);
}
