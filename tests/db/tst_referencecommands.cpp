#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/DatabaseBackup.h"
#include "db/QueryRows.h"
#include "db/RestoreCommand.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/ReferenceRepository.h"
#include "db/repositories/RegisterRepository.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The restore command and the reference tables on a real database file.
class TestReferenceCommands : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    ActivityLog m_log;
    RecordingPrompts m_prompts;
    CommandContext m_context{m_log, m_prompts};

    QString databaseFile() const { return m_dir->filePath(u"bazes/bazess.accdb"_s); }
    void addRegister(const QString &zn) { RegisterRepository(*m_db).add({0, zn, u"127.0.0.1"_s, {}, {}}); }
    void exec(const QString &sql) { m_db->exec(sql); }
    static int registersIn(const QString &file)
    {
        Database db;
        db.open(file);
        return int(RegisterRepository(db).all().size());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = RecordingPrompts();
        m_db = std::make_unique<Database>();
        m_db->open(databaseFile());
    }

    void restoreReplacesTheDatabase()
    {
        addRegister(u"ПБ1"_s);
        m_db->close();
        DatabaseBackup backup(databaseFile(), u"3791"_s);
        backup.prepare();
        const QString archive = DatabaseBackup::archiveFile(m_dir->path(), u"15-12-26"_s, u"10 00 00"_s);
        backup.write(archive);
        m_db->open(databaseFile());
        addRegister(u"ПБ2"_s);
        m_db->close();

        m_prompts.fileAnswers.enqueue(archive);
        QCOMPARE(RestoreCommand::restoreDatabase(m_context, m_dir->path(), databaseFile()),
                 RestoreCommand::Outcome::Restored);
        const RecordingPrompts::Prompt dialog = m_prompts.prompts.last();
        QCOMPARE(dialog.kind, RecordingPrompts::Prompt::OpenFile);
        QCOMPARE(dialog.text, m_dir->filePath(u"bazes/Arch"_s));
        QCOMPARE(dialog.fileName, QStringLiteral("*.*"));
        QVERIFY(dialog.filter.contains(u"*.zip"_s));

        // What the next start opens: the archived database with one register.
        QCOMPARE(registersIn(databaseFile()), 1);
        QCOMPARE(registersIn(m_dir->filePath(u"bazes/bazess_2.accdb"_s)), 2);
    }

    void refusedRestoreKeepsTheDatabase()
    {
        addRegister(u"ПБ1"_s);
        m_db->close();
        const QString archive = m_dir->filePath(u"not-a-backup.zip"_s);
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK broken");
        f.close();
        m_prompts.fileAnswers.enqueue(archive);
        QCOMPARE(RestoreCommand::restoreDatabase(m_context, m_dir->path(), databaseFile()),
                 RestoreCommand::Outcome::Refused);
        QCOMPARE(m_prompts.messages().size(), 1);
        QCOMPARE(m_prompts.messages().at(0).caption, QStringLiteral("Ошибка"));
        QCOMPARE(registersIn(databaseFile()), 1);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"bazes/bazess_2.accdb"_s)));
    }

    void cancelledRestoreChangesNothing()
    {
        m_db->close();
        QCOMPARE(RestoreCommand::restoreDatabase(m_context, m_dir->path(), databaseFile()),
                 RestoreCommand::Outcome::Cancelled);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"bazes/bazess_2.accdb"_s)));
    }

    // The pick lists: every code in the order stored, as text.
    void codeListsListEveryCode()
    {
        exec(u"insert into tb_kf(kf) values (2203000000)"_s);
        exec(u"insert into tb_kf(kf) values (1905)"_s);
        exec(u"insert into tb_type(type) values ('пиво')"_s);
        ReferenceRepository references(*m_db);
        QCOMPARE(references.uktZedCodes(), (QStringList{u"2203000000"_s, u"1905"_s}));
        QCOMPARE(references.goodsTypes(), QStringList{u"пиво"_s});
        exec(u"delete from tb_kf"_s);
        QCOMPARE(references.uktZedCodes(), QStringList());
    }

    // Records are removed by their key, those without a name as well, and the
    // Order 49 summary sees the change at once.
    void abbreviationsAreRemovedByKey()
    {
        addRegister(u"ПБ1"_s);
        exec(
            u"insert into tb_pr(di_pr, data_pr, name_pr, qty_pr, zn) values (1, '2026-12-01 10:00:00', 'Пиво', 2, 'ПБ1')"_s);
        exec(u"insert into tb_k(name_pr, type, kf) values ('Пиво', 'пив', 2203000000)"_s);
        exec(u"insert into tb_k(name_pr, type, kf) values (NULL, 'хлеб', 1905)"_s); // made on the tab: no name
        ReferenceRepository references(*m_db);
        auto order49 = [this] {
            const QDate day(2026, 12, 1);
            return QueryRows::read(*m_db, JournalQueries::typeTotals(u"ПБ1"_s, day, day)).rowCount();
        };
        QCOMPARE(order49(), 1);

        QList<AbbreviationRow> rows = references.abbreviationRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).type, QStringLiteral("хлеб")); // NULL names first
        QVERIFY(rows.at(0).name.isNull());
        references.removeAbbreviation(rows.at(1).id);
        QCOMPARE(order49(), 0);
        // Saving a nameless record keeps it nameless.
        rows = references.abbreviationRows();
        rows[0].type = u"хліб"_s;
        references.save(rows.at(0));
        QCOMPARE(QueryRows::read(*m_db,
                                 [] {
                                     RowQuery q;
                                     q.sql = u"select count(*) from tb_k where name_pr is null and type = 'хліб'"_s;
                                     return q;
                                 }())
                     .value(0, 0)
                     .toInt(),
                 1);
        references.removeAbbreviation(rows.at(0).id);
        QVERIFY(references.abbreviationRows().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReferenceCommands)
#include "tst_referencecommands.moc"
