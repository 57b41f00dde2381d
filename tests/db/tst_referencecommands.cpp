#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "core/Session.h"
#include "db/DatabaseBackup.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/ReferenceTables.h"
#include "db/RestoreCommand.h"
#include "db/TForm2.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The restore command and the reference-table commands on a real database file.
class TestReferenceCommands : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm2> m_form2;
    ActivityLog m_log;
    RecordingPrompts m_prompts;
    Session m_session;
    CommandContext m_context{m_log, m_prompts, m_session};

    QString databaseFile() const { return m_dir->filePath(u"bazes/bazess.accdb"_s); }
    void addRegister(const QString &zn)
    {
        DataSet &ds = *m_form2->qry_zn;
        ds.insert();
        ds.setValue(u"zn"_s, zn);
        ds.setValue(u"ip"_s, u"127.0.0.1"_s);
        ds.post();
    }
    void exec(const QString &sql) { m_form2->con_tb.exec(sql); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_session.StartDir = m_dir->path();
        m_prompts = RecordingPrompts();
        m_form2 = std::make_unique<TForm2>();
        QVERIFY(m_form2->openAtStart(databaseFile(), m_prompts));
    }

    void restoreReplacesTheDatabaseAndRestarts()
    {
        addRegister(u"ПБ1"_s);
        m_form2->con_tb.close();
        DatabaseBackup backup(databaseFile(), u"3791"_s);
        backup.prepare();
        const QString archive = DatabaseBackup::archiveFile(m_dir->path(), u"15-12-26"_s, u"10 00 00"_s);
        backup.write(archive);
        QVERIFY(m_form2->openAtStart(databaseFile(), m_prompts));
        addRegister(u"ПБ2"_s);

        int restarts = 0;
        m_prompts.fileAnswers.enqueue(archive);
        RestoreCommand::restoreDatabase(m_context, *m_form2, [&] { ++restarts; });
        QCOMPARE(restarts, 1);
        const RecordingPrompts::Prompt dialog = m_prompts.prompts.last();
        QCOMPARE(dialog.kind, RecordingPrompts::Prompt::OpenFile);
        QCOMPARE(dialog.text, m_dir->filePath(u"bazes/Arch"_s));
        QCOMPARE(dialog.fileName, QStringLiteral("*.*"));
        QVERIFY(dialog.filter.contains(u"*.zip"_s));
        QVERIFY(!m_form2->con_tb.isOpen());

        // What the next start opens: the archived database with one register.
        TForm2 next;
        QVERIFY(next.openAtStart(databaseFile(), m_prompts));
        QCOMPARE(next.qry_zn->rowCount(), 1);
        TForm2 kept;
        QVERIFY(kept.openAtStart(m_dir->filePath(u"bazes/bazess_2.accdb"_s), m_prompts));
        QCOMPARE(kept.qry_zn->rowCount(), 2);
    }

    void refusedRestoreReopensTheCurrentDatabase()
    {
        addRegister(u"ПБ1"_s);
        const QString archive = m_dir->filePath(u"not-a-backup.zip"_s);
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK broken");
        f.close();
        int restarts = 0;
        m_prompts.fileAnswers.enqueue(archive);
        RestoreCommand::restoreDatabase(m_context, *m_form2, [&] { ++restarts; });
        QCOMPARE(restarts, 0);
        QCOMPARE(m_prompts.messages().size(), 1);
        QCOMPARE(m_prompts.messages().at(0).caption, QStringLiteral("Ошибка"));
        QVERIFY(m_form2->qry_zn->isOpen());
        QCOMPARE(m_form2->qry_zn->rowCount(), 1);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"bazes/bazess_2.accdb"_s)));
    }

    void cancelledRestoreLeavesTheViewsEmpty()
    {
        int restarts = 0;
        RestoreCommand::restoreDatabase(m_context, *m_form2, [&] { ++restarts; });
        QCOMPARE(restarts, 0);
        QVERIFY(!m_form2->qry_zn->isOpen());
        QVERIFY(!m_form2->con_tb.isOpen());
    }

    void refrehkfListsEveryCode()
    {
        exec(u"insert into tb_kf(kf) values (2203000000)"_s);
        exec(u"insert into tb_kf(kf) values (1905)"_s);
        m_form2->qry_kf->refresh();
        m_form2->qry_kf->last();
        ReferenceTables::reloadCodeLists(*m_form2);
        QCOMPARE(m_form2->kfPickList, (QStringList{u"2203000000"_s, u"1905"_s}));
        QVERIFY(m_form2->qry_kf->eof());
        exec(u"delete from tb_kf"_s);
        m_form2->qry_kf->refresh();
        ReferenceTables::reloadCodeLists(*m_form2);
        QCOMPARE(m_form2->kfPickList, QStringList());
    }

    void deleteRemovesTheFocusedRecordAndReopens()
    {
        addRegister(u"ПБ1"_s);
        exec(u"insert into tb_pr(di_pr, name_pr, qty_pr, zn) values (1, 'Пиво', 2, 'ПБ1')"_s);
        exec(u"insert into tb_k(name_pr, type, kf) values ('Пиво', 'пив', 2203000000)"_s);
        exec(u"insert into tb_k(name_pr, type, kf) values (NULL, 'хлеб', 1905)"_s); // made on the tab: no name
        for (DataSet *ds : {m_form2->qry_f, m_form2->qry_k})
            ds->refresh();
        auto order49 = [this] { return QueryRows::read(m_form2->con_tb, JournalQueries::typeTotals(u"ПБ1"_s)).rowCount(); };
        QCOMPARE(order49(), 1);
        QCOMPARE(m_form2->qry_k->rowCount(), 0);

        QVERIFY(m_form2->qry_f->locate(u"type"_s, u"пив"_s));
        ReferenceTables::deleteAbbreviation(m_context, *m_form2, u"пив"_s);
        QCOMPARE(m_log.lines().last(), QStringLiteral("пив"));
        QCOMPARE(m_form2->qry_f->sql(), QStringLiteral("select * from tb_k ORDER BY  name_pr ASC"));
        QCOMPARE(m_form2->qry_f->rowCount(), 1);
        QCOMPARE(m_form2->qry_f->text(u"type"_s), QStringLiteral("хлеб"));
        // The Order 49 summary and the untyped names see the change at once.
        QCOMPARE(order49(), 0);
        QCOMPARE(m_form2->qry_k->rowCount(), 1);

        // A record without a name is deleted as well.
        m_form2->qry_f->first();
        ReferenceTables::deleteAbbreviation(m_context, *m_form2, u"хлеб"_s);
        QCOMPARE(m_form2->qry_f->rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReferenceCommands)
#include "tst_referencecommands.moc"
