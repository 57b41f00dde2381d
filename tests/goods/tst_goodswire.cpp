#include "core/Json.h"
#include "goods/GoodsWire.h"

#include <QTest>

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

    const QString tail = QStringLiteral(",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1.000,\"Flg\":128");
    auto row = [](const char *code, const QString &ukt, const QString &name, const QString &barcode = {}) {
        return QStringList{QString::fromUtf8(code), ukt,  name, "12.50", "1", "2", "3", "1.000", "128",
                           barcode};
    };
    QTest::newRow("plain") << "{\"Code\":5,\"Name\":\"Хліб\"" + tail + "}" << row("5", " ", "Хліб") << true;
    QTest::newRow("name with #") << "{\"Code\":5,\"Name\":\"2203#   Пиво\",\"UktZed\":7" + tail + "}"
                                 << row("5", "2203", "Пиво") << true;
    QTest::newRow("name starts with #") << "{\"Code\":5,\"Name\":\"#Пиво#2\"" + tail + "}"
                                        << row("5", " ", "Пиво#2") << true;
    QTest::newRow("UktZed key") << "{\"Code\":5,\"Name\":\"Пиво\",\"UktZed\":\"2203\"" + tail + "}"
                                << row("5", "2203", "Пиво") << true;
    QTest::newRow("barcode number") << "{\"Code\":5,\"Name\":\"x\"" + tail + ",\"BarCode\":4820000000017}"
                                    << row("5", " ", "x", "4820000000017") << true;
    QTest::newRow("empty values become one blank")
        << "{\"Code\":5,\"Name\":\"\",\"Price\":\"\",\"Dep\":1,\"Grp\":2,\"Tax\":3,\"Qty\":1.000,\"Flg\":128,"
           "\"BarCode\":\"\"}"
        << QStringList{"5", " ", " ", "\"\"", "1", "2", "3", "1.000", "128", " "} << true;
    QTest::newRow("escapes") << "{\"Code\":5,\"Name\":\"a\\\\\\\"b\\\\/c \\\"d\\\"\"" + tail + "}"
                             << row("5", " ", "a\"b/c \"d\"") << true;
    QTest::newRow("no Price: stops after the name")
        << QStringLiteral("{\"Code\":5,\"Name\":\"x\",\"Dep\":1}") << QStringList{"5", " ", "x"} << false;
    QTest::newRow("no Name: only the code") << QStringLiteral("{\"Code\":5}") << QStringList{"5"} << false;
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

    const QStringList base{"7", "2203", "Пиво", "12,50", "1", "2", "3", "1,234,5", "0", "4820000000017"};
    QTest::newRow("name prefix, barcode")
        << base << false << true
        << QStringLiteral("{\"Code\":7,\"Name\":\"2203# Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0,\"BarCode\":4820000000017}");
    QTest::newRow("UktZed key, no barcode support")
        << base << true << false
        << QStringLiteral("{\"Code\":7,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0,\"UktZed\":2203}");
    QStringList zeroBarcode = base;
    zeroBarcode[9] = "0";
    zeroBarcode[1] = "5";
    QTest::newRow("barcode 0, one-character code")
        << zeroBarcode << false << true
        << QStringLiteral("{\"Code\":7,\"Name\":\"Пиво\",\"Price\":12.50,\"Dep\":1,\"Grp\":2,\"Tax\":3,"
                          "\"Qty\":1.234,5,\"Flg\":0}");
    QStringList quoted = base.mid(0, 9);
    quoted[2] = "Пиво \"Львівське\" 0\\5";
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
