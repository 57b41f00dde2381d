#include "db/repositories/JournalViews.h"

#include "db/DataSet.h"
#include "db/repositories/JournalQueries.h"

namespace JournalViews {
namespace {

// A data set over the statement of a journal query, its parameters left to the master.
void show(DataSet &dataSet, const RowQuery &query)
{
    dataSet.setSql(query.statement());
    QList<DataSet::Field> fields;
    for (const RowQuery::Field &f : query.fields)
        fields.append({f.name, DataSet::FieldType(f.type), 0, f.displayFormat, false});
    dataSet.setFields(fields);
}

} // namespace

void zReports(DataSet &dataSet)
{
    show(dataSet, JournalQueries::zReports(QString()));
}

void documents(DataSet &dataSet)
{
    show(dataSet, JournalQueries::noDocuments());
}

void documentLines(DataSet &dataSet)
{
    show(dataSet, JournalQueries::noDocumentLines());
}

} // namespace JournalViews
