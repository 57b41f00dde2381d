#include "journal/JournalStore.h"

#include "core/ActivityLog.h"
#include "db/TForm2.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"
#include "journal/JournalJson.h"

void JournalStore::ParseComplJson_Z(const QString &answer, qint64 highestStoredZ)
{
    m_log.append(QStringLiteral("ParseComplJson_Z"));
    const JsonValue days = FiscalDay::parseAnswer(answer);
    m_log.append(QStringLiteral("TJSONObject "));
    m_log.append(days.jsonText());
    m_log.append(QStringLiteral("joHdrAr.Count %1").arg(days.size()));

    const QString zn = m_data.qry_zn->text(QStringLiteral("zn"));
    DataSet &z = *m_data.qry_z;
    // One transaction only for speed: the Z reports posted before a broken
    // element are committed, as they would be one by one.
    Transaction transaction(m_data.con_tb);
    try {
        for (qsizetype i = 0; i < days.size(); ++i) {
            const JsonValue element = days.at(i);
            if (JournalJson::integer(element, QStringLiteral("id")) <= highestStoredZ)
                continue;
            const FiscalDay day = FiscalDay::fromJson(element);
            z.insert();
            z.setValue(QStringLiteral("zn"), zn);
            z.setValue(QStringLiteral("z"), day.z);
            z.setValue(QStringLiteral("data_z"), day.date);
            for (int t = 0; t < 5; ++t) {
                z.setValue(QStringLiteral("STax%1").arg(t), day.sTax[t]);
                z.setValue(QStringLiteral("SRet%1").arg(t), day.sRet[t]);
            }
            z.setValue(QStringLiteral("NChk"), day.nChk);
            z.setValue(QStringLiteral("NRet"), day.nRet);
            z.post();
        }
    } catch (...) {
        if (z.state() == DataSet::Insert)
            z.cancel();
        transaction.commit();
        throw;
    }
    transaction.commit();
}

void JournalStore::ParseEjourn_Z(const QString &answer, qint64 lastStoredDocument)
{
    const EjournAnswer journal = EjournAnswer::parse(answer);
    const QString zn = m_data.qry_zn->text(QStringLiteral("zn"));
    DataSet &ch = *m_data.qry_ch;
    if (journal.isEmptyJournal()) {
        ch.insert();
        ch.setValue(QStringLiteral("di_chek"), 0);
        ch.setValue(QStringLiteral("z"), journal.z());
        ch.setValue(QStringLiteral("zn"), zn);
        ch.setValue(QStringLiteral("type_ch"), QStringLiteral("нет данных"));
        m_log.append(QStringLiteral("NO = 0=") + journal.ejournText() + QStringLiteral("="));
        ch.post();
        return;
    }
    m_log.append(QStringLiteral("NO > 0 "));
    const EjournAnswer::Documents read = journal.readDocuments(lastStoredDocument);

    // The rows go in through data sets of their own over tb_ch and tb_pr: no view,
    // order or detail of the shown lists has to follow each of thousands of
    // inserts. The shown lists are fetched again once the Z report is stored.
    DataSet documents(QStringLiteral("qry_ch_new"), m_data.con_tb);
    documents.setSql(QStringLiteral("select * from tb_ch WHERE 0"));
    documents.open();
    DataSet lines(QStringLiteral("qry_pr_new"), m_data.con_tb);
    lines.setSql(QStringLiteral("select * from tb_pr WHERE 0"));
    lines.open();
    {
        Transaction transaction(m_data.con_tb);
        for (const JournalDocument &doc : read.documents)
            insertDocument(documents, lines, doc, journal.z(), zn);
        if (read.mark)
            insertDocument(documents, lines, *read.mark, journal.z(), zn);
        transaction.commit();
    }
    ch.refresh();
    m_log.append(QStringLiteral("STOP ejourn "));
}

void JournalStore::insertDocument(DataSet &ch, DataSet &pr, const JournalDocument &doc, qint64 z, const QString &zn)
{
    ch.insert();
    ch.setValue(QStringLiteral("di_chek"), doc.di);
    ch.setValue(QStringLiteral("data_ch"), doc.time);
    ch.setValue(QStringLiteral("z"), z);
    ch.setValue(QStringLiteral("zn"), zn);
    if (!doc.type.isNull())
        ch.setValue(QStringLiteral("type_ch"), doc.type);
    static const QString paymentFields[5] = {QStringLiteral("sum_ch"), QStringLiteral("sum_ch2"),
                                             QStringLiteral("sum_ch3"), QStringLiteral("sum_ch4"),
                                             QStringLiteral("sum_ch5")};
    for (int i = 0; i < 5; ++i)
        if (!doc.payments[i].isNull())
            ch.setValue(paymentFields[i], doc.payments[i]);
    if (!doc.discount.isNull())
        ch.setValue(QStringLiteral("sum_disc"), doc.discount);
    ch.post();
    for (const JournalLine &line : doc.lines) {
        pr.insert();
        pr.setValue(QStringLiteral("di_chek"), doc.di);
        pr.setValue(QStringLiteral("zn"), zn);
        pr.setValue(QStringLiteral("data_pr"), doc.time);
        pr.setValue(QStringLiteral("code_pr"), line.code);
        pr.setValue(QStringLiteral("di_pr"), line.codeNumber);
        pr.setValue(QStringLiteral("name_pr"), line.name);
        pr.setValue(QStringLiteral("qty_pr"), line.qty);
        pr.setValue(QStringLiteral("price_pr"), line.price);
        pr.setValue(QStringLiteral("sum_pr"), line.sum);
        pr.setValue(QStringLiteral("tax_pr"), line.tax);
        pr.post();
    }
}
