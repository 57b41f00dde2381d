// A report template prepared over a small data set and drawn: whatever the
// template holds, preparation ends (in a report or a message) within the
// engine's bounds, and its pages draw and write as RTF.
#include "FuzzInput.h"
#include "core/Formats.h"
#include "reports/PageRenderer.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTable.h"
#include "reports/RtfWriter.h"
#include "reports/TemplateReader.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace
{

// The sales lines and the other bindings a template can name, a few rows
// each, with the awkward values real data holds: empty, negative, large.
ReportBindings smallDataSet()
{
    auto sales = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("pr"), QStringLiteral("di_pr"), QStringLiteral("data_pr"), QStringLiteral("name_pr"),
        QStringLiteral("qty_pr"), QStringLiteral("price_pr"), QStringLiteral("sum_pr"), QStringLiteral("tax_pr")});
    const QDateTime day(QDate(2026, 12, 14), QTime(10, 5));
    sales->appendRow({1, 101, day, QStringLiteral("Молоко 2,5%"), 2, 31.5, 63.0, QStringLiteral("1")});
    sales->appendRow({2, 101, day, QStringLiteral("Молоко 2,5%"), -1, 31.5, -31.5, QStringLiteral("1")});
    sales->appendRow({3, 205, day.addDays(1), QString(), 3, 1e15, 3e15, QString()});
    sales->appendRow({4, 999999999, QVariant(), QStringLiteral("Хлеб «Дарницкий» очень длинное название"), 0.001, 0, 0,
                      QStringLiteral("2")});
    auto receipts = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("di_chek"), QStringLiteral("data_ch"), QStringLiteral("sum_ch")});
    receipts->appendRow({41, day, QStringLiteral("100.00")});
    auto empty = std::make_shared<ReportTable>(QStringList{QStringLiteral("z"), QStringLiteral("data_z")});
    ReportBindings b;
    b.dataSets.insert(QStringLiteral("frxDBDataset1"), sales);
    b.dataSets.insert(QStringLiteral("frxDBDataset3"), receipts);
    b.dataSets.insert(QStringLiteral("frxDBDataset4"), empty);
    b.userValue = [](const QString &field) {
        return field == QLatin1String("ZmyDate1") ? QStringLiteral("01-12-26") : QString();
    };
    return b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts: texts are measured, wrapped and stretched as in the window.
    static QGuiApplication app(*argc, *argv);
    Formats::applyBackupFormats();
    Formats::applyRunningFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportTemplate tpl;
    QString message;
    if (!TemplateReader::read(fuzzBytes(data, size), tpl, &message))
        return 0;
    static const ReportBindings bindings = smallDataSet();
    // Smaller bounds than a real run, so that each input is quick.
    ReportLimits limits;
    limits.pageLimit = 20;
    limits.rowVisitLimit = 100000;
    PreparedReport report;
    ReportEngine::prepare(tpl, bindings, report, &message, limits);
    if (report.pages.empty())
        return 0;
    static QImage canvas(600, 850, QImage::Format_RGB32);
    for (int page : {0, int(report.pages.size()) - 1}) {
        QPainter painter(&canvas);
        PageRenderer::paintPage(painter, report, page);
    }
    RtfWriter::toRtf(report, QStringLiteral("fuzz"));
    return 0;
}
