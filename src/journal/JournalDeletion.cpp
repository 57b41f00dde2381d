/*
 * Runs the journal tab's two deletions and then reopens the form's data sets so the grids show
 * what is left. The register-wide deletion goes through the repository and resets the viewing
 * statements. The single-document deletion runs its own DELETE statements through qry_zn and gives
 * the data sets back the statements they had.
 */
#include "journal/JournalDeletion.h"

#include "db/JournalRepository.h"
#include "db/TForm2.h"

namespace JournalDeletion {

void deleteRegisterJournal(TForm2 &data)
{
    // The register's own zn, not a master's: an empty Z report must not stop the deletion.
    JournalRepository(data.con_tb).deleteRegisterJournal(data.qry_zn->text(QStringLiteral("zn")));

    // Each data set gets its viewing statement again, so it reopens on the rows that remain.
    data.qry_ch->setSql(QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn"));
    data.qry_ch->open();
    data.qry_z->setSql(QStringLiteral("SELECT * FROM tb_z  WHERE zn=:zn"));
    data.qry_z->open();
    data.qry_pr->setSql(QStringLiteral("select * from tb_pr WHERE di_chek=:di_chek and zn=:zn"));
    data.qry_pr->open();
    // qry_rep keeps its statement; closing and opening it runs that statement again.
    data.qry_rep->close();
    data.qry_rep->open();
}

void deleteCurrentDocument(TForm2 &data)
{
    DataSet &ch = *data.qry_ch;
    if (ch.currentRow() < 0)
        return;
    const QVariantMap keys{{QStringLiteral("di_chek"), ch.integer(QStringLiteral("di_chek"))},
                           {QStringLiteral("zn"), data.qry_zn->text(QStringLiteral("zn"))}};
    // The statements are saved because the data sets are closed before the rows go and must reopen
    // with the same filters.
    const QString documents = ch.sql();
    const QString lines = data.qry_pr->sql();
    ch.close();
    data.qry_pr->close();
    // The key is the document number plus the register, not the row.
    data.qry_zn->execSql(QStringLiteral("DELETE FROM tb_ch WHERE di_chek=:di_chek and zn=:zn"), keys);
    data.qry_zn->execSql(QStringLiteral("DELETE FROM tb_pr WHERE di_chek=:di_chek and zn=:zn"), keys);
    ch.setSql(documents);
    ch.open();
    data.qry_pr->setSql(lines);
    data.qry_pr->open();
    data.qry_z->close();
    data.qry_z->open();
}

} // namespace JournalDeletion
