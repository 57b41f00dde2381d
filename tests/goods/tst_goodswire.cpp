/*
 * Tests GoodsWire's mapping between the register's goods JSON and grid rows. rowFromJson turns one
 * parsed object into cells in the order Code, UktZed, Name, Price, Dep, Grp, Tax, Qty, Flg,
 * BarCode, and reports whether every field was found. goodsObject goes the other way and writes
 * the object text for a row. It puts the UktZed either in a name prefix or under its own key, and
 * writes the barcode only when that is supported. columnsFor and usesUktZedKey make those choices
 * from the model version string.
 */
#include "core/Json.h"
#include "goods/GoodsWire.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGoodsWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowFromJson_data();
    void rowFromJson();
    void goodsObject_data();
    void goodsObject();
    void models_data();
    void models();
};

void TestGoodsWire::rowFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("complete");

    // The shared tail holds the six fields after the name. row() builds the matching cells, with
    // the given UktZed and an empty barcode unless one is passed.
    const QString tail = QStringLiteral(",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1.000,\"Flg\":128");
    auto row = [](const char *code, const QString &ukt, const QString &name, const QString &barcode = {}) {
        return QStringList{
            QString::fromUtf8(code), ukt, name, u"12.50"_s, u"1"_s, u"2"_s, u"3"_s, u"1.000"_s, u"128"_s, barcode};
    };
    QTest::newRow("plain") << u"{\"Code\":5,\"Name\":\"Хліб\""_s + tail + u"}"_s << row("5", u" "_s, u"Хліб"_s) << true;
    // The name prefix before '#' wins over the UktZed key 7, and the spaces after '#' are dropped.
    QTest::newRow("name with #") << u"{\"Code\":5,\"Name\":\"2203#   Пиво\",\"UktZed\":7"_s + tail + u"}"_s
                                 << row("5", u"2203"_s, u"Пиво"_s) << true;
    // A leading '#' has no prefix before it, so the UktZed stays a blank. Only that first '#' is
    // removed from the name; the later one stays.
    QTest::newRow("name starts with #") << u"{\"Code\":5,\"Name\":\"#Пиво#2\""_s + tail + u"}"_s
                                        << row("5", u" "_s, u"Пиво#2"_s) << true;
    QTest::newRow("UktZed key") << u"{\"Code\":5,\"Name\":\"Пиво\",\"UktZed\":\"2203\""_s + tail + u"}"_s
                                << row("5", u"2203"_s, u"Пиво"_s) << true;
    QTest::newRow("barcode number") << u"{\"Code\":5,\"Name\":\"x\""_s + tail + u",\"BarCode\":4820000000017}"_s
                                    << row("5", u" "_s, u"x"_s, u"4820000000017"_s) << true;
    // An empty name and an empty barcode each turn into one space.
    QTest::newRow("empty values become one blank")
        << "{\"Code\":5,\"Name\":\"\",\"Price\":\"\",\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1.000,\"Flg\":128,"
           "\"BarCode\":\"\"}"
        << QStringList{u"5"_s, u" "_s, u" "_s, u"\"\""_s, u"1"_s, u"2"_s, u"3"_s, u"1.000"_s, u"128"_s, u" "_s} << true;
    QTest::newRow("escapes") << u"{\"Code\":5,\"Name\":\"a\\\\\\\"b\\\\/c \\\"d\\\"\""_s + tail + u"}"_s
                             << row("5", u" "_s, u"a\"b/c \"d\""_s) << true;
    // Mapping stops at the first missing field in order. The cells hold everything before it, and
    // complete is false.
    QTest::newRow("no Price: stops after the name")
        << QStringLiteral("{\"Code\":5,\"Name\":\"x\",\"Dep\":1}") << QStringList{u"5"_s, u" "_s, u"x"_s} << false;
    QTest::newRow("no Name: only the code") << QStringLiteral("{\"Code\":5}") << QStringList{u"5"_s} << false;
    // [1] parses as a defined value, so the empty result comes from rowFromJson itself.
    QTest::newRow("not an object") << QStringLiteral("[1]") << QStringList{} << false;
}

void TestGoodsWire::rowFromJson()
{
    QFETCH(QString, json);
    QFETCH(QStringList, cells);
    QFETCH(bool, complete);
    QString error;
    const JsonValue value = JsonValue::parse(json, &error);
    QVERIFY2(value.isDefined(), qPrintable(error));
    const GoodsWire::MappedRow row = GoodsWire::rowFromJson(value);
    QCOMPARE(row.cells, cells);
    QCOMPARE(row.complete, complete);
}

void TestGoodsWire::goodsObject_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("uktZedKey");
    QTest::addColumn<bool>("barcodes");
    QTest::addColumn<QString>("object");

    const QStringList base{u"7"_s, u"2203"_s, u"Пиво"_s,    u"12,50"_s, u"1"_s,
                           u"2"_s, u"3"_s,    u"1,234,5"_s, u"0"_s,     u"4820000000017"_s};
    // Without the key, the UktZed goes into the name as "2203# ". The barcode is appended because
    // it is supported.
    QTest::newRow("name prefix, barcode")
        << base << false << true
        << QStringLiteral("{\"Code\":7,\"Name\":\"2203# Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0,\"BarCode\":4820000000017}");
    // With the key, the UktZed is written as a number after Flg, and no BarCode field appears.
    QTest::newRow("UktZed key, no barcode support")
        << base << true << false
        << QStringLiteral("{\"Code\":7,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0,\"UktZed\":2203}");
    QStringList zeroBarcode = base;
    zeroBarcode[9] = u"0"_s;
    zeroBarcode[1] = u"5"_s;
    // A barcode of 0 is left out, and so is a one-character UktZed: neither the prefix nor the key
    // appears.
    QTest::newRow("barcode 0, one-character code")
        << zeroBarcode << false << true
        << QStringLiteral("{\"Code\":7,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0}");
    QStringList quoted = base.mid(0, 9);
    quoted[2] = u"Пиво \"Львівське\" 0\\5"_s;
    // Nine cells mean there is no barcode cell at all. The quotes in the name are escaped, and its
    // backslash is written as a slash.
    QTest::newRow("quote and backslash in the name, 9 columns")
        << quoted << true << true
        << QStringLiteral("{\"Code\":7,\"Name\":\"Пиво \\\"Львівське\\\" 0/5\",\"Price\":12.50,\"Dep\":1,"
                          "\"Grp\":2,\"Tax\":3,\"Qty\":1.234,5,\"Flg\":0,\"UktZed\":2203}");
}

void TestGoodsWire::goodsObject()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, uktZedKey);
    QFETCH(bool, barcodes);
    QFETCH(QString, object);
    QCOMPARE(GoodsWire::goodsObject(cells, uktZedKey, barcodes), object);
}

void TestGoodsWire::models_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("uktZedKey");
    // Only the first three rows get 9 columns, and of those only the third uses the UktZed key.
    // The last row shows that an unlisted version gets 10 columns and no key.
    QTest::newRow("BEP:V.480") << "BEP:V.480" << 9 << false;
    QTest::newRow("BEP:V.480.01") << "BEP:V.480.01" << 9 << false;
    QTest::newRow("BEP:V.480.02") << "BEP:V.480.02" << 9 << true;
    QTest::newRow("MG-02") << "MG-02" << 10 << true;
    QTest::newRow("MG-01.01") << "MG-01.01" << 10 << true;
    QTest::newRow("MG-07.02") << "MG-07.02" << 10 << true;
    QTest::newRow("MG-07.03") << "MG-07.03" << 10 << true;
    QTest::newRow("other") << "MG-07.04" << 10 << false;
}

void TestGoodsWire::models()
{
    QFETCH(QString, version);
    QFETCH(int, columns);
    QFETCH(bool, uktZedKey);
    QCOMPARE(GoodsWire::columnsFor(version), columns);
    QCOMPARE(GoodsWire::usesUktZedKey(version), uktZedKey);
}

QTEST_GUILESS_MAIN(TestGoodsWire)
#include "tst_goodswire.moc"
