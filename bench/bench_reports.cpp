// Prepares a shipped template over generated sales lines and writes the PDF:
//   bench_reports [--rows N] [--template Report/RepFull.fr3] [--out FILE.pdf]
// Prints preparation and export times, pages per second and the peak memory.
#include "BenchSupport.h"
#include "core/Formats.h"
#include "reports/PdfExport.h"
#include "reports/Report.h"
#include "reports/ReportTable.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace BenchSupport;

namespace {

std::shared_ptr<ReportTable> salesLines(int rows)
{
    auto table = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("pr"), QStringLiteral("di_pr"), QStringLiteral("di_chek"), QStringLiteral("data_pr"),
        QStringLiteral("code_pr"), QStringLiteral("name_pr"), QStringLiteral("qty_pr"), QStringLiteral("price_pr"),
        QStringLiteral("sum_pr"), QStringLiteral("tax_pr"), QStringLiteral("zn")});
    table->reserve(rows);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    const QStringList goods{QStringLiteral("Молоко 2,5% 900 г"), QStringLiteral("Хлеб пшеничный"),
                            QStringLiteral("Сыр твёрдый весовой"), QStringLiteral("Вода минеральная 1,5 л"),
                            QStringLiteral("Кофе молотый 250 г")};
    for (int i = 0; i < rows; ++i) {
        const int code = 1 + (i * 7919) % 500;
        const double qty = 1 + (i % 5) * 0.25;
        const double price = 10 + code % 90 + 0.5;
        table->appendRow({i + 1, double(code), 1 + i / 3, start.addSecs(qint64(i) * 97), QString::number(code),
                          goods[code % goods.size()] + QStringLiteral(" №%1").arg(code), qty, price, qty * price,
                          QString::number(code % 5), QStringLiteral("ПН4001")});
    }
    return table;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Formats::applyBackupFormats();
    Formats::applyRunningFormats();
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("rows"), QStringLiteral("sales lines"), QStringLiteral("n"), QStringLiteral("100000")},
                       {QStringLiteral("template"), QStringLiteral("template file"), QStringLiteral("path"),
                        QStringLiteral("Report/RepFull.fr3")},
                       {QStringLiteral("out"), QStringLiteral("PDF file"), QStringLiteral("path")}});
    parser.process(app);
    const int rows = parser.value(QStringLiteral("rows")).toInt();

    ReportBindings bindings;
    bindings.dataSets.insert(QStringLiteral("frxDBDataset1"), salesLines(rows));
    bindings.userValue = [](const QString &name) {
        return name.startsWith(QLatin1String("Z")) || name.startsWith(QLatin1String("N")) ? QStringLiteral("01-01-26")
                                                                                          : QString();
    };
    const double baseline = peakMegabytes();

    Report report;
    report.loadFromFile(parser.value(QStringLiteral("template")));
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    if (!report.prepare(bindings)) {
        std::fprintf(stderr, "preparation failed:\n%s\n", qPrintable(report.errorText()));
        return 1;
    }
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    const double prepareCpu = cpuSeconds() - cpu;
    const size_t pages = report.prepared().pages.size();

    QTemporaryDir dir;
    const QString out = parser.isSet(QStringLiteral("out")) ? parser.value(QStringLiteral("out"))
                                                             : dir.filePath(QStringLiteral("bench.pdf"));
    timer.restart();
    cpu = cpuSeconds();
    QString error;
    if (!PdfExport::write(report.prepared(), out, QStringLiteral("Отчёт"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double pdfSeconds = timer.nsecsElapsed() / 1e9;
    const double pdfCpu = cpuSeconds() - cpu;
    std::printf("rows %d, pages %zu\n", rows, pages);
    // CPU time beside wall time: on a shared machine the wall time says little.
    std::printf("preparation %.2f s wall, %.2f s CPU (%.0f pages/s)\n", prepareSeconds, prepareCpu,
                pages / prepareSeconds);
    std::printf("PDF export  %.2f s wall, %.2f s CPU (%.0f pages/s), %lld bytes\n", pdfSeconds, pdfCpu,
                pages / pdfSeconds, QFileInfo(out).size());
    std::printf("peak memory %.0f MB (%.0f MB with the generated rows before preparation)\n", peakMegabytes(), baseline);
    if (!report.errorText().isEmpty())
        std::printf("notes:\n%s\n", qPrintable(report.errorText()));
    return 0;
}
