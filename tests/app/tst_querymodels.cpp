#include "app/models/QueryTableModel.h"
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
        // Another register: its lines, the sort dropped.
        model.showRegister(u"CD2"_s);
        QCOMPARE(model.sales().sortField(), QString());
        QCOMPARE(model.index(0, SalesLinesModel::Code).data().toString(), u"599"_s);
    }

private:
    static constexpr int Lines = 600;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestQueryModels)
#include "tst_querymodels.moc"
