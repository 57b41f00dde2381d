#include "db/repositories/ReferenceTables.h"

#include "core/Session.h"
#include "db/TForm2.h"

namespace ReferenceTables
{

void deleteAbbreviation(CommandContext &context, TForm2 &form2, const QString &focusedText)
{
    context.log.append(focusedText);
    DataSet &f = *form2.qry_f;
    // Records made on the tab carry no name, so the name cannot key the delete;
    // the record's own key can.
    if (f.isOpen() && f.currentRow() >= 0)
        f.execSql(QStringLiteral("delete from tb_k where id_k=(:p)"),
                  {{QStringLiteral("p"), f.value(QStringLiteral("id_k"))}});
    f.close();
    f.setSql(QStringLiteral("select * from tb_k ORDER BY  name_pr ASC"));
    f.open();
    form2.qry_k->close();
    form2.qry_k->open();
}

void reloadCodeLists(TForm2 &form2)
{
    form2.qry_kf->first();
    form2.reloadKfPickList();
}

} // namespace ReferenceTables
