#include "core/RecordingPrompts.h"
#include "db/DataSetModel.h"
#include "db/DbError.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "db/repositories/SalesQuery.h"
#include "db/TForm2.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The data sets over a real database file: two registers with journals, one without.
class TestDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void chainFollowsTheActiveRegister_data();
    void chainFollowsTheActiveRegister();
    void reopenKeepsTheSelection();
    void detailInsertTakesMasterFields();
    void emptyRegisterList();
    void editPostCancelDelete();
    void valuesAreBoundNotPasted();
    void sortAndFilterKeepTheCurrentRow();
    void textSortOrder_data();
    void textSortOrder();
    void documentsStaySortedByNumber();
    void modelFollowsTheDataSet();

private:
    QStringList column(DataSet *ds, const QString &field);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm2> m_form2;
    RecordingPrompts m_prompts;
};

void TestDataSet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(QStringLiteral("bazess.accdb"));
    {
        Database db;
        db.open(path);
        const char *rows[] = {
            "INSERT INTO tb_zn (zn, ip, pass, inf) VALUES ('AB1', '127.0.0.1', 'secret1', 'Shop A'),"
            " ('CD2', '127.0.0.2', 'secret2', 'Shop C'), ('EF3', '127.0.0.3', 'secret3', '')",
            "INSERT INTO tb_z (zn, z, data_z, NChk) VALUES ('AB1', 2, '2026-12-02 20:00:00', 1),"
            " ('AB1', 1, '2026-12-01 20:00:00', 3), ('CD2', 7, '2026-11-30 21:15:00', 1)",
            "INSERT INTO tb_ch (di_chek, type_ch, data_ch, z, zn) VALUES (12, 'Фиск.чек', '2026-12-01 10:00:00', 1, "
            "'AB1'),"
            " (10, 'Фиск.чек', '2026-12-01 09:00:00', 1, 'AB1'), (11, 'Возврат', '2026-12-01 09:30:00', 1, 'AB1'),"
            " (20, 'Фиск.чек', '2026-12-02 11:00:00', 2, 'AB1'), (70, 'Фиск.чек', '2026-11-30 12:00:00', 7, 'CD2')",
            "INSERT INTO tb_pr (di_pr, di_chek, code_pr, name_pr, qty_pr, price_pr, sum_pr, zn) VALUES"
            " (1, 10, '1', 'Хліб', 2, 12.5, 25, 'AB1'), (2, 10, '2', 'Молоко', 1, 30, 30, 'AB1'),"
            " (1, 12, '1', 'Хліб', 1, 12.5, 12.5, 'AB1'), (NULL, 12, '', 'знижка', 1, 0, 0, 'AB1'),"
            " (5, 70, '5', 'Сир', 3, 100, 300, 'CD2')",
            "INSERT INTO tb_k (name_pr, type, kf) VALUES ('Хліб', 'ХЛ', 2)",
            "INSERT INTO tb_kf (kf) VALUES (1905), (401)",
            "INSERT INTO tb_type (type) VALUES ('ХЛ'), ('МОЛ')",
        };
        for (const char *sql : rows)
            db.exec(QString::fromUtf8(sql));
    }
    m_prompts = RecordingPrompts();
    m_form2 = std::make_unique<TForm2>();
    QVERIFY(m_form2->openAtStart(path, m_prompts));
}

void TestDataSet::cleanup()
{
    m_form2.reset();
    m_dir.reset();
}

QStringList TestDataSet::column(DataSet *ds, const QString &field)
{
    QStringList values;
    const int f = ds->fieldIndex(field);
    for (int r = 0; r < ds->rowCount(); ++r)
        values.append(ds->displayTextAt(r, f));
    return values;
}

void TestDataSet::chainFollowsTheActiveRegister_data()
{
    QTest::addColumn<QString>("zn");
    QTest::addColumn<QStringList>("z");
    QTest::addColumn<QStringList>("documents"); // of the first Z report, in order
    QTest::addColumn<QStringList>("lines");     // of the first document
    QTest::addColumn<int>("sales");
    QTest::addColumn<QStringList>("untyped");
    QTest::addColumn<QStringList>("order49");
    QTest::newRow("first register") << "AB1" << QStringList{u"1"_s, u"2"_s} << QStringList{u"10"_s, u"11"_s, u"12"_s}
                                    << QStringList{u"Хліб"_s, u"Молоко"_s} << 3 << QStringList{u"Молоко"_s}
                                    << QStringList{u"Хліб"_s};
    QTest::newRow("second register") << "CD2" << QStringList{u"7"_s} << QStringList{u"70"_s} << QStringList{u"Сир"_s}
                                     << 1 << QStringList{u"Сир"_s} << QStringList();
    QTest::newRow("register without journal")
        << "EF3" << QStringList() << QStringList() << QStringList() << 0 << QStringList() << QStringList();
}

void TestDataSet::chainFollowsTheActiveRegister()
{
    QFETCH(QString, zn);
    TForm2 &f = *m_form2;
    // Start from another register so that every row moves the chain.
    f.setActiveRegister(zn == QLatin1String("CD2") ? QStringLiteral("AB1") : QStringLiteral("CD2"));
    QSignalSpy activeSpy(&f, &TForm2::activeRegisterChanged);
    f.setActiveRegister(zn);
    QCOMPARE(activeSpy.size(), 1);
    QCOMPARE(f.qry_zn->text(QStringLiteral("zn")), zn);
    QTEST(column(f.qry_z, QStringLiteral("z")), "z");
    QTEST(column(f.qry_ch, QStringLiteral("di_chek")), "documents");
    QTEST(column(f.qry_pr, QStringLiteral("name_pr")), "lines");
    QTEST(int(QueryRows::read(f.con_tb, SalesQuery().rows(zn)).rowCount()), "sales");
    QTEST(column(f.qry_k, QStringLiteral("name_pr")), "untyped");
    const QueryRows totals = QueryRows::read(f.con_tb, JournalQueries::typeTotals(zn));
    QStringList order49;
    for (qsizetype r = 0; r < totals.rowCount(); ++r)
        order49 << totals.text(r, QStringLiteral("name_pr"));
    QTEST(order49, "order49");
}

void TestDataSet::reopenKeepsTheSelection()
{
    TForm2 &f = *m_form2;
    f.setActiveRegister(QStringLiteral("CD2"));
    f.qry_zn->setSql(QStringLiteral("select * from tb_zn"));
    QVERIFY(!f.qry_zn->isOpen());
    f.qry_zn->open();
    QCOMPARE(f.qry_zn->text(QStringLiteral("zn")), QStringLiteral("CD2"));
    QCOMPARE(f.activeRegisterZn(), QStringLiteral("CD2"));
    QCOMPARE(column(f.qry_z, QStringLiteral("z")), QStringList{QStringLiteral("7")});

    // Moving in the register list itself moves the active register.
    QSignalSpy activeSpy(&f, &TForm2::activeRegisterChanged);
    f.qry_zn->first();
    QCOMPARE(f.activeRegisterZn(), QStringLiteral("AB1"));
    QCOMPARE(activeSpy.size(), 1);
    f.qry_zn->refresh();
    QCOMPARE(f.qry_zn->text(QStringLiteral("zn")), QStringLiteral("AB1"));
}

void TestDataSet::detailInsertTakesMasterFields()
{
    TForm2 &f = *m_form2;
    f.setActiveRegister(QStringLiteral("CD2"));
    f.qry_z->insert();
    QCOMPARE(f.qry_z->text(QStringLiteral("zn")), QStringLiteral("CD2"));
    f.qry_z->setValue(QStringLiteral("z"), 8);
    f.qry_z->setValue(QStringLiteral("data_z"), QDateTime(QDate(2026, 12, 3), QTime(21, 0)));
    // A document of a Z report that is itself still being inserted...
    f.qry_ch->insert();
    QCOMPARE(f.qry_ch->text(QStringLiteral("zn")), QStringLiteral("CD2"));
    QCOMPARE(f.qry_ch->integer(QStringLiteral("z")), 8);
    f.qry_ch->setValue(QStringLiteral("di_chek"), 80);
    // ...and a goods line of that document.
    f.qry_pr->insert();
    QCOMPARE(f.qry_pr->integer(QStringLiteral("di_chek")), 80);
    QCOMPARE(f.qry_pr->text(QStringLiteral("zn")), QStringLiteral("CD2"));
    f.qry_pr->setValue(QStringLiteral("name_pr"), QStringLiteral("Чай"));
    f.qry_pr->setValue(QStringLiteral("zn"), QStringLiteral("CD2"));
    // Posting the masters posts the details first and fetches them again.
    f.qry_z->post();
    f.qry_ch->post();
    QCOMPARE(f.qry_z->dateTime(QStringLiteral("data_z")), QDateTime(QDate(2026, 12, 3), QTime(21, 0)));
    QCOMPARE(f.qry_z->integer(QStringLiteral("z")), 8);
    QCOMPARE(column(f.qry_ch, QStringLiteral("di_chek")), QStringList{u"80"_s});
    QCOMPARE(column(f.qry_pr, QStringLiteral("name_pr")), QStringList{QStringLiteral("Чай")});
    QVERIFY(f.qry_z->integer(QStringLiteral("id_zn")) > 0);

    // Fetched again from the file, the rows are there.
    f.qry_z->refresh();
    QCOMPARE(column(f.qry_z, QStringLiteral("z")), (QStringList{u"7"_s, u"8"_s}));
    QCOMPARE(f.qry_z->integer(QStringLiteral("z")), 8);
    QCOMPARE(column(f.qry_ch, QStringLiteral("di_chek")), QStringList{u"80"_s});
    QCOMPARE(f.qry_ch->dateTime(QStringLiteral("data_ch")), QDateTime());
}

void TestDataSet::emptyRegisterList()
{
    TForm2 &f = *m_form2;
    // Rows whose register number is empty must not show up for "no register".
    f.con_tb.exec(QStringLiteral("DELETE FROM tb_zn"));
    f.con_tb.exec(QStringLiteral("INSERT INTO tb_z (zn, z) VALUES (NULL, 1)"));
    f.qry_zn->setSql(QStringLiteral("select * from tb_zn"));
    f.qry_zn->open();
    QCOMPARE(f.qry_zn->rowCount(), 0);
    QCOMPARE(f.qry_zn->currentRow(), -1);
    QVERIFY(f.qry_zn->eof());
    QVERIFY(f.qry_zn->value(QStringLiteral("zn")).isNull());
    for (DataSet *ds : {f.qry_z, f.qry_ch, f.qry_pr, f.qry_k}) {
        QVERIFY2(ds->isOpen(), qPrintable(ds->name()));
        QVERIFY2(ds->isEmpty(), qPrintable(ds->name()));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, f.qry_zn->edit());
}

void TestDataSet::editPostCancelDelete()
{
    TForm2 &f = *m_form2;
    DataSet &zn = *f.qry_zn;
    QSignalSpy states(&zn, &DataSet::stateChanged);
    zn.edit();
    zn.setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.9"));
    zn.cancel();
    QCOMPARE(zn.text(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
    zn.setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.10"));
    QCOMPARE(zn.state(), DataSet::Edit);
    zn.next(); // moving posts
    QCOMPARE(zn.state(), DataSet::Browse);
    QCOMPARE(states.size(), 4);
    QVERIFY_THROWS_EXCEPTION(DbError, zn.setValue(QStringLiteral("id_zn"), 5));

    zn.locate(QStringLiteral("zn"), QStringLiteral("EF3"));
    zn.deleteCurrent();
    QCOMPARE(column(&zn, QStringLiteral("zn")), (QStringList{u"AB1"_s, u"CD2"_s}));
    // An inserted row nobody filled in is dropped when the user moves on.
    zn.insert();
    zn.first();
    QCOMPARE(zn.rowCount(), 2);

    zn.refresh();
    QCOMPARE(column(&zn, QStringLiteral("zn")), (QStringList{u"AB1"_s, u"CD2"_s}));
    QCOMPARE(column(&zn, QStringLiteral("ip")), (QStringList{u"127.0.0.10"_s, u"127.0.0.2"_s}));
    QVERIFY(zn.bof());
    zn.next();
    zn.next();
    QVERIFY(zn.eof());
    QCOMPARE(zn.text(QStringLiteral("zn")), QStringLiteral("CD2"));
}

void TestDataSet::valuesAreBoundNotPasted()
{
    TForm2 &f = *m_form2;
    const QString odd = QStringLiteral("X' OR '1'='1; DROP TABLE tb_z; --");
    f.qry_zn->insert();
    f.qry_zn->setValue(QStringLiteral("zn"), odd);
    f.qry_zn->post();
    f.setActiveRegister(odd);
    QCOMPARE(f.qry_zn->text(QStringLiteral("zn")), odd);
    QVERIFY(f.qry_z->isEmpty());
    f.qry_zn->refresh();
    QVERIFY(f.qry_zn->locate(QStringLiteral("zn"), odd));
    f.qry_z->execSql(QStringLiteral("DELETE FROM tb_z WHERE zn=:zn AND z=:z"), {{QStringLiteral("z"), 1}});
    f.setActiveRegister(QStringLiteral("AB1"));
    QCOMPARE(column(f.qry_z, QStringLiteral("z")), (QStringList{u"1"_s, u"2"_s}));
}

void TestDataSet::sortAndFilterKeepTheCurrentRow()
{
    DataSet rep(QStringLiteral("qry_rep"), m_form2->con_tb);
    rep.setSql(QStringLiteral("select * from tb_pr WHERE zn=:zn and di_pr IS NOT NULL"));
    rep.setFields({{QStringLiteral("qty_pr"), DataSet::Double, 0, QStringLiteral("0.000"), false},
                   {QStringLiteral("sum_pr"), DataSet::Double, 0, QStringLiteral("0.00"), false}});
    rep.setMaster(m_form2->qry_zn);
    rep.setSortEndsOnFetch(true);
    rep.open();
    QCOMPARE(rep.rowCount(), 3);
    const QStringList fetched = column(&rep, QStringLiteral("sum_pr"));
    rep.sortBy(QStringLiteral("name_pr DESC, sum_pr ASC"));
    QCOMPARE(column(&rep, QStringLiteral("sum_pr")), (QStringList{u"12.50"_s, u"25.00"_s, u"30.00"_s}));
    QCOMPARE(rep.currentRow(), 0);
    QVERIFY(rep.locate(QStringLiteral("sum_pr"), 25.0));
    rep.setFilter(
        [](const DataSet &ds, int row) { return ds.valueAt(row, ds.fieldIndex(u"qty_pr"_s)).toDouble() > 1; });
    QCOMPARE(rep.rowCount(), 1);
    QCOMPARE(rep.displayText(QStringLiteral("sum_pr")), QStringLiteral("25.00"));
    rep.clearFilter();
    QCOMPARE(rep.rowCount(), 3);
    QCOMPARE(rep.displayText(QStringLiteral("sum_pr")), QStringLiteral("25.00"));
    // The sales lines' sort ends when they are fetched again (the documents keep
    // theirs: documentsStaySortedByNumber).
    m_form2->setActiveRegister(QStringLiteral("CD2"));
    m_form2->setActiveRegister(QStringLiteral("AB1"));
    QCOMPARE(rep.sortSpec(), QString());
    QCOMPARE(column(&rep, QStringLiteral("sum_pr")), fetched);
    QVERIFY_THROWS_EXCEPTION(DbError, rep.sortBy(QStringLiteral("nothing ASC")));
}

void TestDataSet::textSortOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("expected");
    // Code-point order; NULL (shown empty) before every text; equal texts keep the second key's order.
    QTest::newRow("ascending") << "type ASC, kf DESC"
                               << QStringList{u""_s, u"B"_s, u"a"_s, u"b:2"_s, u"b:1"_s, u"ХЛ"_s, u"Яблуко"_s, u"Ґ"_s};
    QTest::newRow("descending") << "type DESC, kf ASC"
                                << QStringList{u"Ґ"_s, u"Яблуко"_s, u"ХЛ"_s, u"b:1"_s, u"b:2"_s, u"a"_s, u"B"_s, u""_s};
}

void TestDataSet::textSortOrder()
{
    QFETCH(QString, order);
    QFETCH(QStringList, expected);
    m_form2->con_tb.exec(QStringLiteral("INSERT INTO tb_k (type, kf) VALUES ('b', 1), (NULL, 0), ('Яблуко', 0),"
                                        " ('a', 0), ('B', 0), ('b', 2), ('Ґ', 0)"));
    DataSet &f = *m_form2->qry_f;
    f.close();
    f.open();
    f.sortBy(order);
    QStringList shown;
    for (f.first(); !f.eof(); f.next()) {
        const QString type = f.text(QStringLiteral("type"));
        shown.append(type == QLatin1String("b") ? type + QLatin1Char(':') + f.text(QStringLiteral("kf")) : type);
    }
    QCOMPARE(shown, expected);
}

void TestDataSet::documentsStaySortedByNumber()
{
    TForm2 &f = *m_form2;
    QCOMPARE(f.qry_ch->sortSpec(), QStringLiteral("di_chek ASC"));
    f.qry_ch->insert();
    f.qry_ch->setValue(QStringLiteral("di_chek"), 5);
    f.qry_ch->post();
    QCOMPARE(column(f.qry_ch, QStringLiteral("di_chek")), (QStringList{u"5"_s, u"10"_s, u"11"_s, u"12"_s}));
    QCOMPARE(f.qry_ch->currentRow(), 0);
    f.qry_ch->setSql(QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn"));
    f.qry_ch->open();
    QCOMPARE(column(f.qry_ch, QStringLiteral("di_chek")), (QStringList{u"5"_s, u"10"_s, u"11"_s, u"12"_s}));
    // The pick lists were read at start.
    QCOMPARE(f.typePickList, (QStringList{u"ХЛ"_s, u"МОЛ"_s}));
    QCOMPARE(f.kfPickList, (QStringList{u"1905"_s, u"401"_s}));
    QVERIFY(f.qry_kf->eof());
}

void TestDataSet::modelFollowsTheDataSet()
{
    DataSet &pr = *m_form2->qry_pr;
    DataSetModel::Column name;
    name.field = QStringLiteral("name_pr");
    name.title = QStringLiteral("название");
    DataSetModel::Column sum;
    sum.field = QStringLiteral("sum_pr");
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    DataSetModel model(&pr, {name, sum});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("название"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("25.00"));
    QCOMPARE(model.index(0, 1).data(DataSetModel::RawValueRole).toDouble(), 25.0);
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("Кефір")));
    QCOMPARE(pr.currentRow(), 1);
    QCOMPARE(pr.state(), DataSet::Edit);
    pr.post();
    m_form2->qry_ch->next();
    QCOMPARE(model.rowCount(), 0);
    m_form2->qry_ch->first();
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Кефір"));

    // Masked columns never show their characters.
    DataSetModel::Column pass;
    pass.field = QStringLiteral("pass");
    pass.masked = true;
    DataSetModel registers(m_form2->qry_zn, {pass});
    QCOMPARE(registers.index(0, 0).data().toString(), QStringLiteral("*******"));
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
