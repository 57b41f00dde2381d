/*
 * Tests how a grid of goods rows is compared with the goods a register holds. sameNumber is
 * checked both ways round on number texts. fields compares one grid row with one held row under
 * the rules for a register model and for whether it takes barcodes, and reads the result as lines
 * through described(). The remaining tests cover new, skipped and register-only goods, a code held
 * twice, and a model without the barcode column. The goods helper fixes every column after the
 * price, so rows differ only in code, UKT ZED, name, price and barcode.
 */
#include "DescribedDifferences.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// code, UKT ZED, name, price, dep, grp, tax, qty, flag, barcode
QStringList goods(const QString &code, const QString &ukt, const QString &name, const QString &price,
                  const QString &barcode = QString())
{
    // Department 1, group 2, tax 3, quantity 1.000 and flag 0 are the same in every row; the
    // barcode defaults to a null string.
    return {code, ukt, name, price, u"1"_s, u"2"_s, u"3"_s, u"1.000"_s, u"0"_s, barcode};
}

} // namespace

class TestGoodsCompare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameNumber_data();
    void sameNumber();
    void fields_data();
    void fields();
    void newSkippedAndRegisterOnly();
    void modelDropsTheBarcodeColumn();
};

void TestGoodsCompare::sameNumber_data()
{
    // Texts that read as plain decimals compare by value after trimming; other texts compare only
    // as written.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing zeros") << "12.5"
                                    << "12.500" << true;
    QTest::newRow("leading zeros") << "012.50"
                                   << "12.5" << true;
    QTest::newRow("whole and point zero") << "7"
                                          << "7.0" << true;
    QTest::newRow("blanks around") << " 7 "
                                   << "7" << true;
    QTest::newRow("zero and minus zero") << "-0.00"
                                         << "0" << true;
    QTest::newRow("other value") << "12.5"
                                 << "12.51" << false;
    QTest::newRow("sign") << "-3"
                          << "3" << false;
    // Thirteen digits differing only in the last one must stay different.
    QTest::newRow("long barcode") << "4820000000017"
                                  << "4820000000018" << false;
    // "1e2" is not taken as a number, so it equals only the same text and never 100.
    QTest::newRow("no number: same text") << "1e2"
                                          << "1e2" << true;
    QTest::newRow("no number: other text") << "1e2"
                                           << "100" << false;
}

void TestGoodsCompare::sameNumber()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(GoodsCompare::sameNumber(a, b), same);
    // Each pair is checked both ways round, so the answer must not depend on the order.
    QCOMPARE(GoodsCompare::sameNumber(b, a), same);
}

// One grid row against one register goods (as a read maps it into a row).
void TestGoodsCompare::fields_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("barcodes");
    QTest::addColumn<QStringList>("grid");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QStringList>("differences");

    const QString ownKey = u"MG-02"_s;    // UKT ZED in a key of its own
    const QString prefix = u"MG-07.04"_s; // UKT ZED in front of the name
    // A decimal comma in the grid equals the register's point: 12,50 and 12.5 are the same price.
    QTest::newRow("price with a comma by value") << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"12,50"_s)
                                                 << goods(u"5"_s, u" "_s, u"Сир"_s, u"12.5"_s) << QStringList();
    QTest::newRow("changed price") << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"13,00"_s)
                                   << goods(u"5"_s, u" "_s, u"Сир"_s, u"12.5"_s)
                                   << QStringList{u"5 цена: 12.5 → 13.00"_s};
    // Under the own-key model, a blank UKT ZED in the grid equals the 0 held on the register.
    QTest::newRow("own key: blank UKT ZED is the 0 sent") << ownKey << true << goods(u"5"_s, u""_s, u"Сир"_s, u"1"_s)
                                                          << goods(u"5"_s, u"0"_s, u"Сир"_s, u"1"_s) << QStringList();
    QTest::newRow("own key: none on the register, none in the grid")
        << ownKey << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s) << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s)
        << QStringList();
    QTest::newRow("own key: UKT ZED by value") << ownKey << true << goods(u"5"_s, u"0406"_s, u"Сир"_s, u"1"_s)
                                               << goods(u"5"_s, u"406"_s, u"Сир"_s, u"1"_s) << QStringList();
    // The held blank is trimmed to an empty value, so the line has two spaces between the colon
    // and the arrow.
    QTest::newRow("own key: new UKT ZED")
        << ownKey << true << goods(u"5"_s, u"0406"_s, u"Сир"_s, u"1"_s) << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s)
        << QStringList{u"5 УкТ ЗеТ:  → 0406"_s};
    QTest::newRow("prefix: code in front of the name as read")
        << prefix << true << goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s) << goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s)
        << QStringList();
    QTest::newRow("prefix: blanks after the mark come back trimmed")
        << prefix << true << goods(u"5"_s, u"2203"_s, u"  Пиво"_s, u"1"_s)
        << goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s) << QStringList();
    // In front of the name, the code is compared as text, so 0406 differs from 406, unlike the
    // own-key row above.
    QTest::newRow("prefix: the code is text")
        << prefix << true << goods(u"5"_s, u"0406"_s, u"Сир"_s, u"1"_s) << goods(u"5"_s, u"406"_s, u"Сир"_s, u"1"_s)
        << QStringList{u"5 УкТ ЗеТ: 406 → 0406"_s};
    // A one-character UKT ZED in the grid counts as none, so the grid side of the change is empty.
    QTest::newRow("prefix: one character is no code")
        << prefix << true << goods(u"5"_s, u"7"_s, u"Пиво"_s, u"1"_s) << goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s)
        << QStringList{u"5 УкТ ЗеТ: 2203 → "_s};
    QTest::newRow("name as it goes out: backslash as slash")
        << prefix << true << goods(u"5"_s, u" "_s, u"0\\5"_s, u"1"_s) << goods(u"5"_s, u" "_s, u"0/5"_s, u"1"_s)
        << QStringList();
    QTest::newRow("changed name") << prefix << true << goods(u"5"_s, u" "_s, u"Сир твердий"_s, u"1"_s)
                                  << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s)
                                  << QStringList{u"5 название: Сир → Сир твердий"_s};
    // A blank or 0 barcode in the grid is not compared, so the register's 4820000000017 raises no
    // change.
    QTest::newRow("blank barcode is left out: the register keeps its own")
        << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u" "_s)
        << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u"4820000000017"_s) << QStringList();
    QTest::newRow("barcode 0 is left out")
        << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u"0"_s)
        << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u"4820000000017"_s) << QStringList();
    QTest::newRow("new barcode") << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u"4820000000017"_s)
                                 << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u""_s)
                                 << QStringList{u"5 штрих код:  → 4820000000017"_s};
    // When the model takes no barcodes, even a new barcode in the grid is not compared.
    QTest::newRow("barcodes unknown to the register")
        << prefix << false << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u"4820000000017"_s)
        << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s, u""_s) << QStringList();
    // A nine-column row with no barcode. Price 2, department 2 and flag 128 differ; group 2 and
    // tax 3 match; quantity 1 equals 1.000 by value.
    QTest::newRow("several fields") << prefix << true << QStringList{u"5"_s, u" "_s, u"Сир"_s, u"2"_s,  u"2"_s,
                                                                     u"2"_s, u"3"_s, u"1"_s,   u"128"_s}
                                    << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s)
                                    << QStringList{u"5 цена: 1 → 2"_s, u"5 отдел: 1 → 2"_s, u"5 признак: 0 → 128"_s};
    // The quoted held price is no number, so it compares as text and is shown as held.
    QTest::newRow("register value that is no number")
        << prefix << true << goods(u"5"_s, u" "_s, u"Сир"_s, u"1"_s) << goods(u"5"_s, u" "_s, u"Сир"_s, u"\"1\""_s)
        << QStringList{u"5 цена: \"1\" → 1"_s};
}

void TestGoodsCompare::fields()
{
    QFETCH(QString, model);
    QFETCH(bool, barcodes);
    QFETCH(QStringList, grid);
    QFETCH(QStringList, held);
    QFETCH(QStringList, differences);
    GoodsGrid table;
    // The grid row goes into row 1, which is what stateOf(1) reads below.
    table.setRowTexts(1, grid);
    const GoodsCompare::Result result = GoodsCompare::compare(table, {held}, GoodsCompare::Rules::of(model, barcodes));
    QCOMPARE(described(result), differences);
    // A row with any differing fields counts once as changed, whatever the number of fields: the
    // several-fields row still gives 1.
    QCOMPARE(result.changed, differences.isEmpty() ? 0 : 1);
    QCOMPARE(result.unchanged, differences.isEmpty() ? 1 : 0);
    QCOMPARE(result.stateOf(1),
             differences.isEmpty() ? GoodsCompare::Result::Unchanged : GoodsCompare::Result::Changed);
}

void TestGoodsCompare::newSkippedAndRegisterOnly()
{
    GoodsGrid table;
    table.setRowTexts(1, goods(u"7"_s, u" "_s, u"Масло"_s, u"45.10"_s));
    table.setRowTexts(2, goods(u"5"_s, u" "_s, u"Сир"_s, u"100"_s));
    // The blank name makes the row skipped, so held code 9 has no match and is reported only on
    // the register.
    table.setRowTexts(3, goods(u"9"_s, u" "_s, u" "_s, u"1"_s)); // no name: the write skips it
    // Row 4 is left empty, and rowStates ends at row 3. Code 11 in row 5 is therefore never
    // compared and is not reported as new.
    table.setRowTexts(5, goods(u"11"_s, u" "_s, u"after the end"_s, u"1"_s));
    // Code 5 is held twice. The summary counts it as unchanged and not as a changed name, so the
    // first held goods with a code is the one compared.
    const QList<QStringList> held = {
        goods(u"5"_s, u" "_s, u"Сир"_s, u"100.00"_s), goods(u"9"_s, u" "_s, u"Хліб"_s, u"9"_s),
        goods(u"12"_s, u" "_s, u"Кава"_s, u"80"_s), goods(u"5"_s, u" "_s, u"twice"_s, u"1"_s)};
    const GoodsCompare::Result result =
        GoodsCompare::compare(table, held, GoodsCompare::Rules::of(u"MG-07.04"_s, true));
    // New goods come first, then register-only goods in the order they are held.
    QCOMPARE(described(result), QStringList({u"7 новый"_s, u"9 только в РРО"_s, u"12 только в РРО"_s}));
    QCOMPARE(result.summary(), QStringLiteral("новых: 1, изменённых: 0, без изменений: 1, только в РРО: 2"));
    QCOMPARE(result.rowStates,
             QList<GoodsCompare::Result::RowState>(
                 {GoodsCompare::Result::New, GoodsCompare::Result::Unchanged, GoodsCompare::Result::Skipped}));
    // A new goods carries every field the write sends, for the history.
    const GoodsCompare::Difference &added = result.differences.first();
    QCOMPARE(added.row, 1);
    QCOMPARE(added.name, QStringLiteral("Масло"));
    QCOMPARE(added.fields.size(), 7); // name, price, dep, grp, tax, qty, flag
    // Index 1 is the price, which comes right after the name.
    QCOMPARE(added.fields.at(1).column, int(GoodsGrid::Price));
    QCOMPARE(added.fields.at(1).gridValue, QStringLiteral("45.10"));
    // A register-only difference carries the held name.
    QCOMPARE(result.differences.at(1).name, QStringLiteral("Хліб"));
}

// A model without the barcode column compares no barcode, whatever the grid
// still holds beyond its columns.
void TestGoodsCompare::modelDropsTheBarcodeColumn()
{
    GoodsGrid table;
    table.setRowTexts(1, goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s, u"4820000000017"_s));
    // Even with barcodes enabled, this model has no barcode column, so 4820000000017 against an
    // empty barcode is no change.
    const GoodsCompare::Result result = GoodsCompare::compare(
        table, {goods(u"5"_s, u"2203"_s, u"Пиво"_s, u"1"_s, u""_s)}, GoodsCompare::Rules::of(u"BEP:V.480.01"_s, true));
    QCOMPARE(described(result), QStringList());
    QCOMPARE(result.unchanged, 1);
}

QTEST_GUILESS_MAIN(TestGoodsCompare)
#include "tst_goodscompare.moc"
