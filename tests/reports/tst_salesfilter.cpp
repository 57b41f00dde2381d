/*
 * Every test runs once for each engine row that BothEngines adds, over a fresh temporary database
 * seeded with registers AB1 and CD2, their sale lines, one Z report and three receipts. Most tests
 * drive the shared SalesQuery m_sales through SalesFilter, setNameFilter or ReportCommands. They
 * then read the listed lines of register AB1 through rows() and compare their code_pr values in
 * order. Other tests check the SQL condition SalesQuery builds, the types QueryRows reads back,
 * and the journal and report queries over the same data. The seed lines are chosen so each filter
 * drops a known subset.
 */
#include "BothEngines.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/Formats.h"
#include "db/Database.h"
#include "db/KeyLists.h"
#include "db/QueryRows.h"
#include "db/repositories/JournalQueries.h"
#include "reports/ReportCommands.h"
#include "reports/SalesFilter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The sales list, its filter and the report commands' data over a real
// database, a file and a server, each giving the same rows.
class TestSalesFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Global test data: every row added here reruns each test function, so each test sees each
    // engine.
    void initTestCase_data() { BothEngines::addEngines(); }
    void initTestCase()
    {
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
    }

    void init()
    {
        // A new directory and database for each test and each data row, so lines inserted or
        // deleted by one test never reach another.
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<Database>();
        BothEngines::openEmpty(*m_db, *m_dir);
        {
            Database &db = *m_db;
            db.exec(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass) VALUES ('AB1', '127.0.0.1', 'p'), ('CD2', '127.0.0.2', 'p')"));
            db.exec(QStringLiteral(
                "INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn) VALUES"
                " (30, 1, '2026-12-01 07:00:00', '30', 'Сок ''Яблоко''', 1, 40, 40, '1', 'AB1'),"
                " (10, 1, '2026-12-01 07:30:00', '10', 'Скидка 100%', 1, 5, 5, '2', 'AB1'),"
                " (20, 2, '2026-12-03 12:00:00', '20', 'Вода a_b', 2, 10, 20, '1', 'AB1'),"
                " (40, 3, '2026-12-05 23:59:59', '40', 'Скидка 1000', 1, 7, 7, '3', 'AB1'),"
                " (50, 4, '2026-12-06 00:00:00', '50', 'Хлеб', 1, 9, 9, '1', 'AB1'),"
                " (NULL, 4, '2026-12-03 10:00:00', '', 'без кода', 1, 1, 1, '1', 'AB1'),"
                " (60, 9, '2026-12-03 10:00:00', '60', 'Чужой', 1, 1, 1, '1', 'CD2')"));
            // One Z report, number 1, for AB1; every seeded receipt points to it.
            db.exec(QStringLiteral("INSERT INTO tb_z (zn, z, data_z) VALUES ('AB1', 1, '2026-12-01 20:00:00')"));
            // sum_ch is stored as text such as '45.00', and rowsKeepTheirTypes expects that exact
            // text back.
            db.exec(QStringLiteral("INSERT INTO tb_ch (di_chek, type_ch, data_ch, z, zn, sum_ch) VALUES"
                                   " (1, 'Фиск.чек', '2026-12-01 07:00:00', 1, 'AB1', '45.00'),"
                                   " (2, 'Фиск.чек', '2026-12-03 12:00:00', 1, 'AB1', '20.00'),"
                                   " (9, 'Фиск.чек', '2026-12-03 10:00:00', 1, 'CD2', '1.00')"));
        }
        // A fresh query, so a sort, name filter or closed state left by an earlier test does not
        // carry over.
        m_sales = SalesQuery();
    }

    void cleanup()
    {
        // The database goes before the temporary directory it was opened in, the reverse of the
        // order in init.
        m_db.reset();
        m_dir.reset();
    }

    void statement_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("codeFrom");
        QTest::addColumn<QString>("codeTo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params");
        // Every accepted condition starts with the date range and ends with the register and the
        // non-null key; tax and code clauses go between them.
        const QString head = QStringLiteral("data_pr BETWEEN :datN AND :datK");
        const QString tail = QStringLiteral(" AND zn=:zn AND di_pr IS NOT NULL");
        // The tax text "все" adds no tax clause, and with no codes only the two dates are bound.
        // The expected keys are sorted because values is a QVariantMap, whose keys come out in key
        // order.
        QTest::newRow("все, no codes") << "все"
                                       << ""
                                       << "" << true << head + tail << QStringList{u"datK"_s, u"datN"_s};
        // Typed text goes into the :tax parameter and never into the SQL text; statement() also
        // checks that the bound value equals the typed text exactly.
        QTest::newRow("typed tax text") << "1' OR '1'='1"
                                        << ""
                                        << "" << true << head + u" AND tax_pr = :tax"_s + tail
                                        << QStringList{u"datK"_s, u"datN"_s, u"tax"_s};
        // A code range needs both boxes; a single filled box adds nothing to the condition.
        QTest::newRow("one code box only") << "все"
                                           << "10"
                                           << "" << true << head + tail << QStringList{u"datK"_s, u"datN"_s};
        QTest::newRow("other code box only") << "все"
                                             << ""
                                             << "10" << true << head + tail << QStringList{u"datK"_s, u"datN"_s};
        // With both boxes filled, the code range is bound as codeN and codeK.
        QTest::newRow("both code boxes") << "2"
                                         << "10"
                                         << "30" << true
                                         << head + u" AND tax_pr = :tax AND di_pr BETWEEN :codeN AND :codeK"_s + tail
                                         << QStringList{u"codeK"_s, u"codeN"_s, u"datK"_s, u"datN"_s, u"tax"_s};
        // A code that is not a number makes condition return false and leaves both the text and
        // the values empty.
        QTest::newRow("code not a number") << "все" << "1;2" << "30" << false << "" << QStringList{};
    }

    void statement()
    {
        QFETCH(QString, tax);
        QFETCH(QString, codeFrom);
        QFETCH(QString, codeTo);
        QFETCH(bool, ok);
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        QString built;
        QVariantMap values;
        // Null date-times are enough here, since only the built text and the parameter names are
        // checked.
        QCOMPARE(SalesQuery::condition({QDateTime(), QDateTime(), tax, codeFrom, codeTo}, &built, &values), ok);
        QCOMPARE(built, sql);
        // zn is not among the values, although the SQL uses :zn.
        QCOMPARE(values.keys(), params);
        if (values.contains(QStringLiteral("tax")))
            QCOMPARE(values.value(QStringLiteral("tax")).toString(), tax);
    }

    void apply_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("codeFrom");
        QTest::addColumn<QString>("codeTo");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("date range, whole days") << "все"
                                                << ""
                                                << "" << QStringList{u"30"_s, u"10"_s, u"20"_s, u"40"_s};
        QTest::newRow("tax 1") << "1"
                               << ""
                               << "" << QStringList{u"30"_s, u"20"_s};
        // A tax with a quote matches no tax_pr, so it lists nothing and raises no error.
        QTest::newRow("tax typed with a quote") << "1'" << "" << "" << QStringList{};
        QTest::newRow("code range") << "все"
                                    << "15"
                                    << "35" << QStringList{u"30"_s, u"20"_s};
        // Bounds given as 35 and 15 list the same lines as 15 to 35.
        QTest::newRow("code range given upside down") << "все"
                                                      << "35"
                                                      << "15" << QStringList{u"30"_s, u"20"_s};
        QTest::newRow("one code box") << "все"
                                      << "15"
                                      << "" << QStringList{u"30"_s, u"10"_s, u"20"_s, u"40"_s};
        // A code that is not a number lists nothing and leaves the list closed without throwing;
        // apply() checks isOpen for this row.
        QTest::newRow("bad code: empty, silent") << "все" << "x" << "35" << QStringList{};
    }

    void apply()
    {
        QFETCH(QString, tax);
        QFETCH(QString, codeFrom);
        QFETCH(QString, codeTo);
        QFETCH(QStringList, codes);
        ActivityLog log;
        const SalesQuery::Panel panel{QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                      QDateTime(QDate(2026, 12, 5), QTime(23, 59, 59)), tax, codeFrom, codeTo};
        // apply is static and takes the query, the panel and the log it writes to.
        SalesFilter::apply(m_sales, panel, log);
        // The first log line is skipped; the next two are the range as dd-MM-yy hh:mm:ss, for
        // example 01-12-26 00:00:00.
        QCOMPARE(log.lines().mid(1), (QStringList{u"01-12-26 00:00:00"_s, u"05-12-26 23:59:59"_s}));
        QCOMPARE(this->codes(), codes);
        // Only the bad-code row, with codeFrom "x", leaves the list closed.
        QCOMPARE(m_sales.isOpen(), codeFrom != QLatin1String("x"));
    }

    void nameFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("apostrophe") << "Сок 'Я" << QStringList{u"30"_s};
        QTest::newRow("percent is a percent") << "100%" << QStringList{u"10"_s};
        QTest::newRow("underscore is an underscore") << "a_b" << QStringList{u"20"_s};
        QTest::newRow("any case") << "СКИДКА" << QStringList{u"10"_s, u"40"_s};
        QTest::newRow("Ukrainian letters, any case") << "ґУДЗИК ЇЖ" << QStringList{u"70"_s};
        QTest::newRow("percent alone") << "%" << QStringList{u"10"_s};
        QTest::newRow("quote alone") << "'" << QStringList{u"30"_s};
        QTest::newRow("SQL typed") << "' OR 1=1 --" << QStringList{};
        // An empty filter lists every AB1 line with a key, including 50 and 70, because a fresh
        // SalesQuery has no date range.
        QTest::newRow("emptied: all rows") << "" << QStringList{u"30"_s, u"10"_s, u"20"_s, u"40"_s, u"50"_s, u"70"_s};
    }

    void nameFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        m_db->exec(u"INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, zn)"
                   " VALUES (70, 8, '2026-12-07 10:00:00', '70', 'Ґудзик їжак', 'AB1')"_s);
        // The second call replaces the first filter rather than combining with it, as the
        // empty-text row shows by listing every line.
        m_sales.setNameFilter(QStringLiteral("Вода"));
        m_sales.setNameFilter(text);
        QCOMPARE(this->codes(), codes);
    }

    void applyKeepsNameFilterAndDropsSort()
    {
        ActivityLog log;
        SalesFilter filter;
        // Two clicks on the same title sort it descending, so the discounts list as 40, 10.
        filter.titleClick(m_sales, QStringLiteral("di_pr"));
        filter.titleClick(m_sales, QStringLiteral("di_pr"));
        m_sales.setNameFilter(QStringLiteral("скидка"));
        QCOMPARE(codes(), (QStringList{u"40"_s, u"10"_s}));
        // A range covering the whole year keeps the name filter but drops the title sort, so the
        // same two lines return in stored order.
        SalesFilter::apply(m_sales,
                           {QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                            QDateTime(QDate(2026, 12, 31), QTime(0, 0)),
                            QStringLiteral("все"),
                            {},
                            {}},
                           log);
        QCOMPARE(codes(), (QStringList{u"10"_s, u"40"_s}));
    }

    void titleClicksToggleEachColumn()
    {
        SalesFilter filter;
        // Reads the query's current sort as text such as "data_pr DESC".
        auto sort = [this]() -> QString { return m_sales.sortField() + (m_sales.sortDescending() ? u" DESC"_s : u" ASC"_s); };
        // The first click on a column sorts ascending, and a second click on it sorts descending.
        filter.titleClick(m_sales, QStringLiteral("data_pr"));
        QCOMPARE(sort(), QStringLiteral("data_pr ASC"));
        filter.titleClick(m_sales, QStringLiteral("data_pr"));
        QCOMPARE(sort(), QStringLiteral("data_pr DESC"));
        // Newest first: 50 on 12-06, then 40, then 20, then 10 at 07:30 before 30 at 07:00 on
        // 12-01.
        QCOMPARE(codes(), (QStringList{u"50"_s, u"40"_s, u"20"_s, u"10"_s, u"30"_s}));
        // A different column starts ascending again.
        filter.titleClick(m_sales, QStringLiteral("di_pr"));
        QCOMPARE(sort(), QStringLiteral("di_pr ASC"));
        QCOMPARE(codes(), (QStringList{u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s}));
        // Returning to data_pr starts ascending too, because its earlier descending state is not
        // remembered.
        filter.titleClick(m_sales, QStringLiteral("data_pr"));
        QCOMPARE(sort(), QStringLiteral("data_pr ASC"));
        // A column the lines do not have is refused, and so is any sort of a closed list.
        QVERIFY_THROWS_EXCEPTION(AppError, filter.titleClick(m_sales, QStringLiteral("name_pr; drop table tb_pr")));
        // Once the list is closed, even a valid column throws.
        m_sales.close();
        QVERIFY_THROWS_EXCEPTION(AppError, filter.titleClick(m_sales, QStringLiteral("di_pr")));
    }

    // Texts sort by code point, NULL before every text; ties keep the stored order.
    void textSortOrder_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("names");
        // The NULL name reads back as empty text and comes first. "B" precedes "a" because
        // uppercase Latin has lower code points, and Cyrillic follows Latin, with Ґ after Я.
        QTest::newRow("ascending") << false << QStringList{u""_s,    u"B"_s,  u"a"_s,      u"b:1"_s,
                                                           u"b:8"_s, u"ХЛ"_s, u"Яблуко"_s, u"Ґ"_s};
        // Descending reverses the texts and puts NULL last, yet the two "b" ties still come as b:1
        // then b:8, in stored order.
        QTest::newRow("descending") << true << QStringList{u"Ґ"_s,   u"Яблуко"_s, u"ХЛ"_s, u"b:1"_s,
                                                           u"b:8"_s, u"a"_s,      u"B"_s,  u""_s};
    }
    void textSortOrder()
    {
        QFETCH(bool, descending);
        QFETCH(QStringList, names);
        // The seeded lines are removed, so only the eight lines of register EF3 remain.
        m_db->exec(u"DELETE FROM tb_pr"_s);
        int code = 0;
        // di_pr counts 1 to 8 in list order, so the two "b" get codes 1 and 8; the second entry
        // has a NULL name.
        for (const QVariant &name :
             QVariantList{u"b"_s, QVariant(), u"Яблуко"_s, u"ХЛ"_s, u"a"_s, u"Ґ"_s, u"B"_s, u"b"_s})
            m_db->exec(u"INSERT INTO tb_pr (di_pr, di_chek, name_pr, zn) VALUES (:code, 1, :name, 'EF3')"_s,
                       {{u"code"_s, ++code}, {u"name"_s, name}});
        // sortBy sets the column and direction directly, without going through titleClick.
        m_sales.sortBy(u"name_pr"_s, descending);
        const QueryRows rows = QueryRows::read(*m_db, m_sales.rows(u"EF3"_s));
        QStringList read;
        for (qsizetype r = 0; r < rows.rowCount(); ++r) {
            const QString name = rows.text(r, u"name_pr"_s);
            // The two "b" are told apart by their codes.
            read << (name == QLatin1String("b") ? u"b:"_s + rows.text(r, u"di_pr"_s) : name);
        }
        QCOMPARE(read, names);
    }

    void keyFilter_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<bool>("accepted");
        // Digits and backspace (8) are accepted; letters, minus and control codes such as 22 are
        // refused.
        QTest::newRow("digit") << QChar(u'7') << true;
        QTest::newRow("backspace") << QChar(8) << true;
        QTest::newRow("letter") << QChar(u'a') << false;
        QTest::newRow("minus") << QChar(u'-') << false;
        QTest::newRow("ctrl+v") << QChar(22) << false;
    }

    void keyFilter()
    {
        QFETCH(QChar, typed);
        QFETCH(bool, accepted);
        QCOMPARE(SalesFilter::acceptsKey(typed), accepted);
    }

    void salesCommandsSort_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<QStringList>("codes");
        // The order that two clicks on di_pr give: descending codes.
        const QStringList byTitle{u"50"_s, u"40"_s, u"30"_s, u"20"_s, u"10"_s};
        // SalesFull with auto-sort replaces the title sort with ascending codes.
        QTest::newRow("full, auto-sort") << int(ReportCommands::Command::SalesFull) << true
                                         << QStringList{u"10"_s, u"20"_s, u"30"_s, u"40"_s, u"50"_s};
        QTest::newRow("full, no auto-sort") << int(ReportCommands::Command::SalesFull) << false << byTitle;
        QTest::newRow("by goods short, no auto-sort")
            << int(ReportCommands::Command::SalesByGoodsShort) << false << byTitle;
        // SalesByGoodsForDate gives 30,10,20,40,50, the lines' date order, in place of the title
        // sort even without auto-sort.
        QTest::newRow("by date, no auto-sort") << int(ReportCommands::Command::SalesByGoodsForDate) << false
                                               << QStringList{u"30"_s, u"10"_s, u"20"_s, u"40"_s, u"50"_s};
    }

    void salesCommandsSort()
    {
        QFETCH(int, command);
        QFETCH(bool, autoSort);
        QFETCH(QStringList, codes);
        SalesFilter filter;
        // Two clicks leave di_pr descending before the command runs.
        filter.titleClick(m_sales, QStringLiteral("di_pr"));
        filter.titleClick(m_sales, QStringLiteral("di_pr"));
        ReportCommands::Inputs inputs;
        inputs.autoSort = autoSort;
        ReportCommands::prepareSales(ReportCommands::Command(command), m_sales, inputs);
        QCOMPARE(this->codes(), codes);
        // The rows handed to the template have the same order.
        ReportTemplate tpl;
        tpl.dataSetNames << QStringLiteral("frxDBDataset1");
        // A template that names one dataset gets exactly that dataset bound, filled from the line
        // query in reportData().
        const ReportBindings b = ReportCommands::bindings(tpl, *m_db, reportData(), {});
        QCOMPARE(b.dataSets.keys(), QStringList{u"frxDBDataset1"_s});
        const ReportRows &rows = *b.dataSets.value(QStringLiteral("frxDBDataset1"));
        QStringList snapshot;
        for (int r = 0; r < rows.rowCount(); ++r)
            snapshot << rows.value(r, rows.fieldIndex(QStringLiteral("code_pr"))).toString();
        QCOMPARE(snapshot, codes);
    }

    // What the grids and reports read comes with the same types and shows the
    // same from both engines: numbers, date-times, amounts as their exact text.
    void rowsKeepTheirTypes()
    {
        // z comes back as qint64 and data_z as a QDateTime from either engine; displayText shows
        // that date-time as a date only.
        const QueryRows z = QueryRows::read(*m_db, JournalQueries::zReports(u"AB1"_s));
        QCOMPARE(z.rowCount(), 1);
        QCOMPARE(z.value(0, u"z"_s), QVariant::fromValue<qint64>(1));
        QCOMPARE(z.value(0, u"data_z"_s), QVariant(QDateTime(QDate(2026, 12, 1), QTime(20, 0))));
        QCOMPARE(z.displayText(0, z.fieldIndex(u"data_z"_s)), u"01.12.2026"_s);
        // These are AB1's receipts for Z report 1, so CD2's receipt 9 is not among them; row 1 is
        // receipt 2 of 12-03.
        const QueryRows receipts = QueryRows::read(*m_db, JournalQueries::documents(u"AB1"_s, 1));
        QCOMPARE(receipts.value(1, u"sum_ch"_s), QVariant(u"20.00"_s));
        // sum_ch2, which was never seeded, reads as a null QVariant rather than as empty text.
        QCOMPARE(receipts.value(1, u"sum_ch2"_s), QVariant());
        QCOMPARE(receipts.text(1, u"data_ch"_s), u"2026-12-03 12:00:00"_s);

        // A page of keys in their order; a key whose row has gone gives a row of nulls.
        const std::vector<qint64> keys = KeyLists::read(*m_db, m_sales.rows(u"AB1"_s));
        QCOMPARE(keys.size(), size_t(5));
        // 999999 is a key no row has, placed in the middle, so its row of nulls must keep position
        // 1.
        const std::vector<qint64> page{keys[3], 999999, keys[0]};
        const QueryRows lines = QueryRows::readPage(*m_db, m_sales.rows(u"AB1"_s), page.data(), 3);
        QCOMPARE(lines.rowCount(), 3);
        QCOMPARE(lines.text(0, u"code_pr"_s), u"40"_s);
        QCOMPARE(lines.value(1, u"code_pr"_s), QVariant());
        QCOMPARE(lines.text(2, u"code_pr"_s), u"30"_s);
        // price_pr reads as a double and di_chek as qint64; qty_pr displays with three decimals
        // and sum_pr with two.
        QCOMPARE(lines.value(2, u"price_pr"_s), QVariant(40.0));
        QCOMPARE(lines.value(2, u"di_chek"_s), QVariant::fromValue<qint64>(1));
        QCOMPARE(lines.displayText(2, lines.fieldIndex(u"qty_pr"_s)), u"1.000"_s);
        QCOMPARE(lines.displayText(2, lines.fieldIndex(u"sum_pr"_s)), u"40.00"_s);
    }

    // The Order 49 summary: a coefficient's leading number counts (none: 0),
    // types by their bytes with NULL first, names and coefficients ordering a type's rows.
    void typeTotals()
    {
        // The coefficient "1.5" counts as 1.5, "2 шт" as 2 and "abc" as 0, while a NULL kf stays
        // blank in the result.
        m_db->exec(u"INSERT INTO tb_k (name_pr, type, kf) VALUES ('Хлеб', 'Б', '1.5'), ('Вода a_b', NULL, 'abc'),"
                   " ('Скидка 100%', 'А', NULL), ('Сок ''Яблоко''', 'А', '2 шт')"_s);
        const QueryRows rows =
            QueryRows::read(*m_db, JournalQueries::typeTotals(u"AB1"_s, QDate(2026, 12, 1), QDate(2026, 12, 6)));
        QStringList shown;
        for (qsizetype r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < rows.fieldCount(); ++f)
                cells << rows.displayText(r, f);
            shown << cells.join(u'|');
        }
        // The NULL type sorts first, then type А's rows by name, then Б. Скидка 1000 has no tb_k
        // row and is absent. Вода shows 2.00 from its single line with qty 2, and blank cells for
        // Скидка 100% come from its NULL kf.
        QCOMPARE(shown, (QStringList{u"Вода a_b||2.00|0.000|0.000"_s, u"Скидка 100%|А|1.00||"_s,
                                     u"Сок 'Яблоко'|А|1.00|2.000|2.000"_s, u"Хлеб|Б|1.00|1.500|1.500"_s}));
        // Untyped goods here are one with a NULL type, Вода a_b, and one with no tb_k row, Скидка
        // 1000.
        const QueryRows untyped = QueryRows::read(*m_db, JournalQueries::untypedGoods(u"AB1"_s));
        QStringList names;
        for (qsizetype r = 0; r < untyped.rowCount(); ++r)
            names << untyped.text(r, u"name_pr"_s);
        QCOMPARE(names, (QStringList{u"Вода a_b"_s, u"Скидка 1000"_s}));
    }

    void sortingClosedSalesIsRefused()
    {
        // prepareSales on a closed list throws AppError.
        m_sales.close();
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 ReportCommands::prepareSales(ReportCommands::Command::SalesFull, m_sales, {}));
        // A closed list gives a report no lines.
        QCOMPARE(QueryRows::read(*m_db, m_sales.rows(u"AB1"_s)).rowCount(), 0);
    }

    void receiptsDateRange_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("hasZReport");
        QTest::addColumn<QStringList>("sums");
        const int receipts = int(ReportCommands::Command::Receipts);
        // Receipts takes its period from the inputs: 12-01 00:00 to 12-02 23:59:59 holds only the
        // 45.00 receipt, and nothing lists without a Z report.
        QTest::newRow("period") << receipts << true << QStringList{u"45.00"_s};
        QTest::newRow("period, no Z report") << receipts << false << QStringList{};
        // Other commands ignore the dates and list the AB1 receipts of the Z report, 45.00 then
        // 20.00.
        QTest::newRow("other command: the Z report's")
            << int(ReportCommands::Command::UserTemplate) << true << QStringList{u"45.00"_s, u"20.00"_s};
        QTest::newRow("other command, no Z report")
            << int(ReportCommands::Command::UserTemplate) << false << QStringList{};
    }

    void receiptsDateRange()
    {
        QFETCH(int, command);
        QFETCH(bool, hasZReport);
        QFETCH(QStringList, sums);
        ReportCommands::Inputs inputs;
        inputs.from = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        inputs.to = QDateTime(QDate(2026, 12, 2), QTime(23, 59, 59));
        const QueryRows receipts = QueryRows::read(
            *m_db, ReportCommands::receipts(ReportCommands::Command(command), u"AB1"_s,
                                            hasZReport ? std::optional<qint64>(1) : std::nullopt, inputs));
        QStringList read;
        for (qsizetype r = 0; r < receipts.rowCount(); ++r)
            read << receipts.text(r, QStringLiteral("sum_ch"));
        QCOMPARE(read, sums);
    }

    void userDates()
    {
        // The arguments map in order to NmyDate1, NmyDate2, ZmyDate1 and ZmyDate2, each shown as
        // dd-MM-yy.
        const ReportCommands::UserDates dates{QDate(2016, 1, 1), QDate(2026, 12, 15), QDate(2020, 1, 1),
                                              QDate(2026, 12, 14)};
        QCOMPARE(dates.value(QStringLiteral("NmyDate1")), QStringLiteral("01-01-16"));
        QCOMPARE(dates.value(QStringLiteral("NmyDate2")), QStringLiteral("15-12-26"));
        QCOMPARE(dates.value(QStringLiteral("ZmyDate1")), QStringLiteral("01-01-20"));
        QCOMPARE(dates.value(QStringLiteral("ZmyDate2")), QStringLiteral("14-12-26"));
        // Names match case-sensitively, and any other name gives an empty string.
        QCOMPARE(dates.value(QStringLiteral("zmydate2")), QString());
        QCOMPARE(dates.value(QStringLiteral("Other")), QString());
    }

private:
    // The first member is the AB1 line query; the other three are left empty.
    ReportCommands::ReportData reportData() const { return {m_sales.rows(u"AB1"_s), {}, {}, {}}; }
    // The codes of the listed lines of register AB1, in their order.
    QStringList codes() const
    {
        const QueryRows rows = QueryRows::read(*m_db, m_sales.rows(u"AB1"_s));
        QStringList out;
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, QStringLiteral("code_pr"));
        return out;
    }

    // Holds the database files for one test and is recreated in init.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    // The sales list under test, shared by every test and reset in init.
    SalesQuery m_sales;
};

QTEST_GUILESS_MAIN(TestSalesFilter)
#include "tst_salesfilter.moc"
