#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "core/Session.h"
#include "db/DatabaseBackup.h"
#include "db/ReferenceTables.h"
#include "db/RestoreCommand.h"
#include "db/TForm2.h"

#include <QtTest>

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

    QString databaseFile() const { return m_dir->filePath("bazes/bazess.accdb"); }
    void addRegister(const QString &zn)
    {
        DataSet &ds = *m_form2->qry_zn;
        ds.insert();
        ds.setValue("zn", zn);
        ds.setValue("ip", "127.0.0.1");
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
        addRegister("ПБ1");
        m_form2->con_tb.close();
        DatabaseBackup backup(databaseFile(), "3791");
        backup.prepare();
        const QString archive = DatabaseBackup::archiveFile(m_dir->path(), "15-12-26", "10 00 00");
        backup.write(archive);
        QVERIFY(m_form2->openAtStart(databaseFile(), m_prompts));
        addRegister("ПБ2");

        int restarts = 0;
        m_prompts.fileAnswers.enqueue(archive);
        RestoreCommand::restoreDatabase(m_context, *m_form2, [&] { ++restarts; });
        QCOMPARE(restarts, 1);
        const RecordingPrompts::Prompt dialog = m_prompts.prompts.last();
        QCOMPARE(dialog.kind, RecordingPrompts::Prompt::OpenFile);
        QCOMPARE(dialog.text, m_dir->filePath("bazes/Arch"));
        QCOMPARE(dialog.fileName, QStringLiteral("*.*"));
        QVERIFY(dialog.filter.contains("*.zip"));
        QVERIFY(!m_form2->con_tb.isOpen());

        // What the next start opens: the archived database with one register.
        TForm2 next;
        QVERIFY(next.openAtStart(databaseFile(), m_prompts));
        QCOMPARE(next.qry_zn->rowCount(), 1);
        TForm2 kept;
        QVERIFY(kept.openAtStart(m_dir->filePath("bazes/bazess_2.accdb"), m_prompts));
        QCOMPARE(kept.qry_zn->rowCount(), 2);
    }

    void refusedRestoreReopensTheCurrentDatabase()
    {
        addRegister("ПБ1");
        const QString archive = m_dir->filePath("not-a-backup.zip");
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
        QVERIFY(!QFileInfo::exists(m_dir->filePath("bazes/bazess_2.accdb")));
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
        exec("insert into tb_kf(kf) values (2203000000)");
        exec("insert into tb_kf(kf) values (1905)");
        m_form2->qry_kf->refresh();
        m_form2->qry_kf->last();
        ReferenceTables::Refrehkf(*m_form2);
        QCOMPARE(m_form2->kfPickList, (QStringList{"2203000000", "1905"}));
        QVERIFY(m_form2->qry_kf->eof());
        exec("delete from tb_kf");
        m_form2->qry_kf->refresh();
        ReferenceTables::Refrehkf(*m_form2);
        QCOMPARE(m_form2->kfPickList, QStringList());
    }

    void deleteRemovesTheFocusedRecordAndReopens()
    {
        addRegister("ПБ1");
        exec("insert into tb_pr(di_pr, name_pr, qty_pr, zn) values (1, 'Пиво', 2, 'ПБ1')");
        exec("insert into tb_k(name_pr, type, kf) values ('Пиво', 'пив', 2203000000)");
        exec("insert into tb_k(name_pr, type, kf) values (NULL, 'хлеб', 1905)"); // made on the tab: no name
        for (DataSet *ds : {m_form2->qry_f, m_form2->qry_k, m_form2->qry_pz})
            ds->refresh();
        QCOMPARE(m_form2->qry_pz->rowCount(), 1);
        QCOMPARE(m_form2->qry_k->rowCount(), 0);

        QVERIFY(m_form2->qry_f->locate("type", "пив"));
        ReferenceTables::deleteAbbreviation(m_context, *m_form2, "пив");
        QCOMPARE(m_log.lines().last(), QStringLiteral("пив"));
        QCOMPARE(m_form2->qry_f->sql(), QStringLiteral("select * from tb_k ORDER BY  name_pr ASC"));
        QCOMPARE(m_form2->qry_f->rowCount(), 1);
        QCOMPARE(m_form2->qry_f->text("type"), QStringLiteral("хлеб"));
        // The Order 49 summary and the untyped names see the change at once.
        QCOMPARE(m_form2->qry_pz->rowCount(), 0);
        QCOMPARE(m_form2->qry_k->rowCount(), 1);

        // A record without a name is deleted as well.
        m_form2->qry_f->first();
        ReferenceTables::deleteAbbreviation(m_context, *m_form2, "хлеб");
        QCOMPARE(m_form2->qry_f->rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReferenceCommands)
#include "tst_referencecommands.moc"
