// Prepares a shipped template over generated sales lines and writes it as PDF,
// RTF and XLSX; see --help. Prints the preparation time and, per format, the
// time, the file size and the peak memory of the process while it was written;
// for a template that is refused, the time and memory the refusal took.
#include "BenchSupport.h"
#include "core/Formats.h"
#include "reports/Report.h"
#include "reports/ReportExport.h"
#include "reports/ReportTable.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace BenchSupport;

namespace
{

// Sales lines in the order the report commands hand them over: by code (the
// groups of the goods reports), or by date for the report by dates.
std::shared_ptr<ReportTable> salesLines(int rows, bool byDate)
{
    // Each row appended below gives its eleven values in the order of these column names.
    auto table = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("pr"), QStringLiteral("di_pr"), QStringLiteral("di_chek"), QStringLiteral("data_pr"),
        QStringLiteral("code_pr"), QStringLiteral("name_pr"), QStringLiteral("qty_pr"), QStringLiteral("price_pr"),
        QStringLiteral("sum_pr"), QStringLiteral("tax_pr"), QStringLiteral("zn")});
    table->reserve(rows);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    const QStringList goods{QStringLiteral("Молоко 2,5% 900 г"), QStringLiteral("Хлеб пшеничный"),
                            QStringLiteral("Сыр твёрдый весовой"), QStringLiteral("Вода минеральная 1,5 л"),
                            QStringLiteral("Кофе молотый 250 г")};
    // Goods codes fall in 1 to 500, because i * 7919 % 500 lies in 0 to 499. For i = 0 the code is
    // 1, and for i = 1 it is 1 + 419 = 420.
    auto code = [](int i) { return 1 + (i * 7919) % 500; };
    // std::max(0, rows) keeps a negative count from becoming a huge size_t. Zero rows gives an
    // empty table.
    std::vector<int> order(size_t(std::max(0, rows)));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps lines with equal codes in index order, so times still rise within a
    // code group. Date order needs no sort, since each index adds 97 seconds to the time.
    if (!byDate)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return code(a) < code(b); });
    for (int i : order) {
        const int c = code(i);
        // i % 5 gives 0 to 4, so the quantity is 1, 1.25, 1.5, 1.75 or 2.
        const double qty = 1 + (i % 5) * 0.25;
        // c % 90 gives 0 to 89, so prices run from 10.5 to 99.5. For code 420, 420 % 90 = 60 and
        // the price is 70.5.
        const double price = 10 + c % 90 + 0.5;
        // 1 + i / 3 puts three consecutive lines into one receipt. Index 2 is stamped 194 s after
        // the start. For code 420 the name is goods[420 % 5 = 0] followed by " №420", and tax_pr
        // is "0".
        table->appendRow({i + 1, double(c), 1 + i / 3, start.addSecs(qint64(i) * 97), QString::number(c),
                          QString(goods[c % goods.size()] + QStringLiteral(" №%1").arg(c)), qty, price, qty * price,
                          QString::number(c % 5), QStringLiteral("ПН4001")});
    }
    return table;
}

} // namespace

// Exits with 2 on bad options, 1 when the template is refused or an export fails, and 0 otherwise.
int main(int argc, char **argv)
{
    // Pages are drawn into files only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is built after the platform variable is set, since the platform
    // plugin is chosen when it is constructed.
    QGuiApplication app(argc, argv);
    Formats::applyBackupFormats();
    Formats::applyRunningFormats();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prepares a report template over generated sales lines (sorted by code, or by date for RepGrDt)\n"
        "and writes it in each format, printing time, size and peak memory."));
    parser.addHelpOption();
    parser.addOptions(
        {{QStringLiteral("rows"), QStringLiteral("Sales lines (default 100000)."), QStringLiteral("n"),
          QStringLiteral("100000")},
         {QStringLiteral("template"), QStringLiteral("Template file (default Report/RepFull.fr3)."),
          QStringLiteral("path"), QStringLiteral("Report/RepFull.fr3")},
         {QStringLiteral("format"), QStringLiteral("pdf, rtf, xlsx or all (default all)."), QStringLiteral("format"),
          QStringLiteral("all")},
         {QStringLiteral("out"), QStringLiteral("Folder that keeps the files written (default: removed)."),
          QStringLiteral("folder")}});
    parser.process(app);
    bool ok = false;
    // toInt clears ok for text that is not a number, such as "abc" or an empty value, and the
    // check below then prints the help.
    const int rows = parser.value(QStringLiteral("rows")).toInt(&ok);
    const QString templatePath = parser.value(QStringLiteral("template"));
    const QString only = parser.value(QStringLiteral("format")).toLower();
    QList<ReportExport::Format> formats;
    // A format is kept when the lowered --format value is "all" or equals that format's extension.
    // An unknown value leaves the list empty and ends in the help text.
    for (ReportExport::Format f : {ReportExport::Format::Pdf, ReportExport::Format::Rtf, ReportExport::Format::Xlsx})
        if (only == QLatin1String("all") || only == ReportExport::extension(f))
            formats << f;
    if (!ok || rows < 0 || formats.isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    ReportBindings bindings;
    // Date order is chosen only for a template whose base name is RepGrDt in any letter case, e.g.
    // "Report/repgrdt.fr3". Every other template gets code order.
    const bool byDate = QFileInfo(templatePath).baseName().compare(QLatin1String("RepGrDt"), Qt::CaseInsensitive) == 0;
    bindings.dataSets.insert(QStringLiteral("frxDBDataset1"), salesLines(rows, byDate));
    // Any user value whose name starts with "Z" or "N" gets one fixed text; every other name gets
    // an empty string.
    bindings.userValue = [](const QString &name) {
        return name.startsWith(QLatin1String("Z")) || name.startsWith(QLatin1String("N")) ? QStringLiteral("01-01-26")
                                                                                          : QString();
    };
    // Taken after the rows are generated but before the template is read, so it is the memory of
    // the rows alone, printed beside the later peaks.
    const double baseline = peakMegabytes();

    // Reading counts: a crafted template may try to flood the reader.
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    Report report;
    report.loadFromFile(templatePath);
    // Both the timer and the CPU count cover loading the file as well as preparing it. A false
    // result means refusal, and errorText says why.
    const bool prepared = report.prepare(bindings);
    const double prepareSeconds = seconds(timer);
    const double prepareCpu = cpuSeconds() - cpu;
    if (!prepared) {
        // Crafted templates end here: how long the refusal took matters too.
        std::printf("%s: refused after %.2f s wall, %.2f s CPU, peak %.0f MB (%.0f MB with the rows alone):\n%s\n",
                    qPrintable(QFileInfo(templatePath).fileName()), prepareSeconds, prepareCpu, peakMegabytes(),
                    baseline, qPrintable(report.errorText()));
        return 1;
    }
    const size_t pages = report.prepared().pages.size();
    std::printf("%s: %d lines (%s order), %zu pages\n", qPrintable(QFileInfo(templatePath).fileName()), rows,
                byDate ? "date" : "code", pages);
    // CPU time beside wall time: on a shared machine the wall time says little.
    std::printf("reading and preparation %6.2f s wall, %6.2f s CPU (%.0f pages/s), peak %.0f MB "
                "(%.0f MB with the rows alone)\n",
                prepareSeconds, prepareCpu, pages / std::max(1e-9, prepareSeconds), peakMegabytes(), baseline);

    // The temporary folder is made even when --out is given. It is removed when main returns,
    // while an --out folder keeps its files.
    QTemporaryDir temporary;
    const QString folder = parser.isSet(QStringLiteral("out")) ? parser.value(QStringLiteral("out")) : temporary.path();
    QDir().mkpath(folder);
    for (ReportExport::Format format : formats) {
        // The file is named after the template's base name, e.g. RepFull.pdf, RepFull.rtf and
        // RepFull.xlsx.
        const QString path = QDir(folder).filePath(QFileInfo(templatePath).baseName() + QLatin1Char('.') +
                                                   ReportExport::extension(format));
        // The peak is reset before each export, so the printed peak belongs to that format and not
        // to preparation or an earlier export.
        resetPeakMemory();
        timer.restart();
        cpu = cpuSeconds();
        QString error;
        // The first export that fails ends the run with 1, and later formats are not written.
        if (!ReportExport::write(report.prepared(), format, path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // The file size is printed in megabytes of 10^6 bytes.
        std::printf("%-4s export %6.2f s wall, %6.2f s CPU, %8.1f MB file, peak %.0f MB\n",
                    qPrintable(ReportExport::extension(format).toUpper()), seconds(timer), cpuSeconds() - cpu,
                    QFileInfo(path).size() / 1e6, peakMegabytes());
    }
    // errorText can hold notes after a successful preparation as well. They are printed after all
    // exports.
    if (!report.errorText().isEmpty())
        std::printf("notes:\n%s\n", qPrintable(report.errorText()));
    return 0;
}
