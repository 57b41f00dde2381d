#include "app/models/QueryTableModel.h"
#include "app/models/ReferenceModels.h"
#include "app/models/RegisterListModel.h"
#include "core/AppError.h"
#include "db/repositories/RegisterRepository.h"
#include "app/models/SalesLinesModel.h"
#include "core/Formats.h"
#include "db/Database.h"
#include "db/repositories/JournalQueries.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The grids' models over a real database file: lazy pages, formats, raw values.
class TestQueryModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>();
        m_db->open(m_dir->filePath(u"bazess.accdb"_s));
        Transaction transaction(*m_db);
        // Lines of two registers; AB1's come in descending document order.
        for (int i = 0; i < Lines; ++i)
            m_db->exec(u"INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, "
                       "tax_pr, zn) VALUES (:code, :doc, '2026-12-01 10:00:00', :text, :name, 1.5, 2, 3, '1', :zn)"_s,
                       {{u"code"_s, i},
                        {u"doc"_s, Lines - i},
                        {u"text"_s, QString::number(i)},
                        {u"name"_s, u"Товар %1"_s.arg(i)},
                        {u"zn"_s, i % 10 == 9 ? u"CD2"_s : u"AB1"_s}});
        transaction.commit();
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    // A long list shows a page at first and more as the view asks; rows come
    // in the query's order whatever page they are read in.
    void pagesFollowTheOrder()
    {
        QueryTableModel model(*m_db, {{u"code_pr"_s, u"код"_s, 60, Qt::AlignCenter},
                                      {u"qty_pr"_s, {}, 50, Qt::AlignLeft},
                                      {u"data_pr"_s, {}, 110, Qt::AlignCenter}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setQuery(JournalQueries::documentLines(QString(), 0)); // nothing
        QCOMPARE(model.rowCount(), 0);
        model.setQuery(JournalQueries::allLines());
        QCOMPARE(model.totalRows(), qsizetype(Lines));
        QCOMPARE(model.rowCount(), QueryTableModel::PageSize);
        QVERIFY(model.canFetchMore({}));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), Lines);
        // The last page first, then the first: each row is where its key says.
        QCOMPARE(model.index(Lines - 1, 0).data().toString(), QString::number(Lines - 1));
        QCOMPARE(model.index(0, 0).data().toString(), u"0"_s);
        QCOMPARE(model.index(300, 0).data(QueryTableModel::RawValueRole), QVariant(u"300"_s));
        QCOMPARE(model.index(1, 1).data().toString(), u"1.500"_s);
        QCOMPARE(model.index(1, 1).data(QueryTableModel::RawValueRole).toDouble(), 1.5);
        QCOMPARE(model.index(1, 2).data(QueryTableModel::RawValueRole).toDateTime(),
                 QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"код"_s);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"qty_pr"_s);
    }

    // A row deleted after the keys were read shows empty instead of shifting the others.
    void deletedRowStaysInItsPlace()
    {
        QueryTableModel model(*m_db, {{u"code_pr"_s, {}, 60, Qt::AlignLeft}});
        model.setQuery(JournalQueries::allLines());
        m_db->exec(u"DELETE FROM tb_pr WHERE code_pr = '1'"_s);
        QCOMPARE(model.index(0, 0).data().toString(), u"0"_s);
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(model.index(2, 0).data().toString(), u"2"_s);
        model.refresh();
        QCOMPARE(model.totalRows(), qsizetype(Lines - 1));
    }

    // The sales grid: the register's lines by document, sorted and filtered in the database.
    void salesLines()
    {
        SalesLinesModel model(*m_db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), int(SalesLinesModel::ColumnCount));
        model.showRegister(u"AB1"_s);
        QCOMPARE(model.totalRows(), qsizetype(Lines - Lines / 10));
        QCOMPARE(model.index(0, SalesLinesModel::Code).data().toString(), QString::number(Lines - 2));
        model.sales().sortBy(u"di_pr"_s, false);
        model.reload();
        QCOMPARE(model.index(0, SalesLinesModel::Code).data().toString(), u"0"_s);
        model.sales().setNameFilter(u"ТОВАР 12"_s);
        model.reload();
        QCOMPARE(model.totalRows(), qsizetype(10)); // 12 and 120 to 128 (129 is CD2's)
        QCOMPARE(model.index(0, SalesLinesModel::Name).data().toString(), u"Товар 12"_s);
        // Another register: its lines, the sort dropped, the name filter kept.
        model.showRegister(u"CD2"_s);
        QCOMPARE(model.sales().sortField(), QString());
        QCOMPARE(model.totalRows(), qsizetype(1));
        QCOMPARE(model.index(0, SalesLinesModel::Code).data().toString(), u"129"_s);
    }

    // The register list: a new row, an edit that is cancelled, one that is
    // posted, a deletion; what is posted is what the repository holds.
    void recordEditing()
    {
        RegisterRepository repository(*m_db);
        repository.add({0, u"AB1"_s, u"10.0.0.1"_s, u"p1"_s, {}});
        RegisterListModel model(*m_db);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reload();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.currentRow(), 0);
        QCOMPARE(model.index(0, RegisterListModel::Password).data().toString(), u"**"_s);
        QVERIFY(model.index(0, RegisterListModel::Password).data(RecordTableModel::RawValueRole).isNull());

        model.insert();
        QCOMPARE(model.state(), RecordTableModel::Insert);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.currentRow(), 1);
        // Nothing typed: leaving drops the row.
        model.checkBrowseMode();
        QCOMPARE(model.rowCount(), 1);
        model.insert();
        QVERIFY(model.setData(model.index(1, RegisterListModel::Serial), u"CD2"_s));
        model.setValue(u"ip"_s, u"10.0.0.2"_s);
        model.post();
        QCOMPARE(model.state(), RecordTableModel::Browse);
        QCOMPARE(repository.find(u"CD2"_s)->ip, u"10.0.0.2"_s);

        model.setCurrentRow(0);
        model.setValue(u"ip"_s, u"changed"_s);
        QCOMPARE(model.state(), RecordTableModel::Edit);
        model.cancel();
        QCOMPARE(model.text(u"ip"_s), u"10.0.0.1"_s);
        QCOMPARE(repository.find(u"AB1"_s)->ip, u"10.0.0.1"_s);

        // Read again, the list stays on the same register.
        model.setCurrentRow(1);
        model.reload();
        QCOMPARE(model.text(u"zn"_s), u"CD2"_s);
        model.removeCurrent();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(repository.all().size(), 1);
        QCOMPARE(model.text(u"zn"_s), u"AB1"_s);
    }

    // A code is a number: typed text that is none is refused, empty text is none.
    void codesAreNumbers()
    {
        UktZedCodesModel model(*m_db);
        model.reload();
        model.insert();
        QVERIFY_THROWS_EXCEPTION(AppError, model.setValue(u"kf"_s, u"22o3"_s));
        model.setValue(u"kf"_s, u"2203000000"_s);
        model.post();
        QCOMPARE(model.index(0, 0).data().toString(), u"2203000000"_s);
        model.setValue(u"kf"_s, QString());
        QVERIFY(model.value(u"kf"_s).isNull());
    }

private:
    static constexpr int Lines = 600;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestQueryModels)
#include "tst_querymodels.moc"
