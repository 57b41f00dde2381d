#include "SalesRows.h"
#include "core/Formats.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString templatePath(const QString &name)
{
    return QStringLiteral(ORNETA_SOURCE_DIR "/Report/") + name;
}

ReportBindings shippedBindings()
{
    ReportBindings b;
    b.dataSets.insert(QStringLiteral("frxDBDataset1"),
                      salesRows({{101, QStringLiteral("Молоко 2,5%"), 2, 31.5},
                                 {101, QStringLiteral("Молоко 2,5%"), 1, 31.5},
                                 {205, QStringLiteral("Хлеб «Дарницкий»"), 3, 18.25, QStringLiteral("2"),
                                  QDateTime(QDate(2026, 12, 15), QTime(9, 30))}}));
    auto receipts = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("id_ch"), QStringLiteral("di_chek"), QStringLiteral("type_ch"), QStringLiteral("data_ch"),
        QStringLiteral("z"), QStringLiteral("sum_ch"), QStringLiteral("sum_ch2"), QStringLiteral("sum_ch3"),
        QStringLiteral("sum_ch4"), QStringLiteral("sum_ch5"), QStringLiteral("zn"), QStringLiteral("sum_disc")});
    receipts->appendRow({1, 41, QStringLiteral("Фиск.чек"), QDateTime(QDate(2026, 12, 14), QTime(10, 0)), 7,
                         QStringLiteral("100.00"), QStringLiteral("25.50"), QString(), QString(), QString(),
                         QStringLiteral("ПН4001"), QStringLiteral("0.00")});
    b.dataSets.insert(QStringLiteral("frxDBDataset3"), receipts);
    auto order49 = std::make_shared<ReportTable>(QStringList{QStringLiteral("name_pr"), QStringLiteral("type"),
                                                             QStringLiteral("summa"), QStringLiteral("kf"),
                                                             QStringLiteral("kolvo")});
    order49->appendRow({QStringLiteral("Пиво светлое 0,5"), QStringLiteral("ПИВО"), 10.0, 0.5, 5.0});
    order49->appendRow({QStringLiteral("Пиво тёмное 0,5"), QStringLiteral("ПИВО"), 4.0, 0.5, 2.0});
    order49->appendRow({QStringLiteral("Сигареты"), QStringLiteral("ТАБАК"), 3.0, 20.0, 60.0});
    b.dataSets.insert(QStringLiteral("frxDBDataset2"), order49);
    b.userValue = [](const QString &name) {
        static const QHash<QString, QString> values{{QStringLiteral("ZmyDate1"), QStringLiteral("01-12-26")},
                                                    {QStringLiteral("ZmyDate2"), QStringLiteral("15-12-26")},
                                                    {QStringLiteral("NmyDate1"), QStringLiteral("01-01-16")},
                                                    {QStringLiteral("NmyDate2"), QStringLiteral("15-12-26")}};
        return values.value(name);
    };
    return b;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Formats::resetToUserLocale(QLocale::c());
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
    }

    void shippedTemplateText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("RepFull") << "RepFull.fr3"
                                 << QStringList{u"Отчёт о продажах"_s,
                                                u"за период с 01-12-26 по 15-12-26"_s,
                                                u"Наименование"_s,
                                                u"Молоко 2,5%"_s,
                                                u"Хлеб «Дарницкий»"_s,
                                                u"14.12.2026 10:05"_s,
                                                u"54.75"_s,
                                                u"Итого строк: 3"_s,
                                                u"6.000"_s,
                                                u"149.25"_s,
                                                u"Страница 1 из 1"_s};
        QTest::newRow("RepGr") << "RepGr.fr3" << QStringList{u"Продажи по товарам"_s,   u"Код 101 Молоко 2,5%"_s,
                                                             u"Итого по товару 101:"_s, u"94.50"_s,
                                                             u"Итого по товару 205:"_s, u"54.75"_s,
                                                             u"Всего за период:"_s,     u"149.25"_s};
        QTest::newRow("RepGrSk") << "RepGrSk.fr3" << QStringList{u"Продажи по товарам (кратко)"_s,
                                                                 u"Молоко 2,5%"_s,
                                                                 u"3.000"_s,
                                                                 u"94.50"_s,
                                                                 u"Хлеб «Дарницкий»"_s,
                                                                 u"149.25"_s};
        QTest::newRow("RepGrDt") << "RepGrDt.fr3" << QStringList{u"Продажи по датам"_s,     u"Дата: 14.12.2026"_s,
                                                                 u"Итого за 14.12.2026:"_s, u"Дата: 15.12.2026"_s,
                                                                 u"Итого за 15.12.2026:"_s, u"54.75"_s};
        QTest::newRow("RepCh") << "RepCh.fr3"
                               << QStringList{u"Отчёт по чекам"_s, u"Фиск.чек"_s, u"100.00"_s,
                                              u"25.50"_s,          u"125.50"_s,   u"Итого документов: 1"_s};
        QTest::newRow("RepUser") << "RepUser.fr3" << QStringList{u"Пользовательский отчёт"_s, u"Итого:"_s, u"149.25"_s};
        QTest::newRow("RepNak") << "RepNak.fr3"
                                << QStringList{u"Сводный отчёт по Приказу 49"_s,
                                               u"за период с 01-01-16 по 15-12-26"_s,
                                               u"Тип: ПИВО"_s,
                                               u"Пиво светлое 0,5"_s,
                                               u"Итого по типу ПИВО:"_s,
                                               u"14.000"_s,
                                               u"7.000"_s,
                                               u"Тип: ТАБАК"_s,
                                               u"60.000"_s,
                                               u"Всего:"_s,
                                               u"67.000"_s};
    }

    void shippedTemplateText()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        Report report;
        report.loadFromFile(templatePath(file));
        QVERIFY2(report.prepare(shippedBindings()), qPrintable(report.errorText()));
        QVERIFY2(report.errorText().isEmpty(), qPrintable(report.errorText()));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("Отчёт (15-12-26).pdf"));
        QString error;
        QVERIFY2(PdfExport::write(report.prepared(), pdf, QStringLiteral("Отчёт"), &error), qPrintable(error));
        QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QStringLiteral("РРО «ОРНЕТА»")), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("A4")));
    }
};

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
