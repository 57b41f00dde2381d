/*
 * Holds the report's template and the pages last prepared from it, and hands preparation to the
 * report engine. Loading a file replaces the template together with its load error. Preparing with
 * a load error fails at once with that text, and only a successful preparation replaces the pages.
 * Until a file is loaded, the template is a built-in layout of Z report columns.
 */
#include "reports/Report.h"

#include "reports/ReportEngine.h"
#include "reports/TemplateReader.h"

#include <QFileInfo>

Report::Report() : m_template(builtInLayout()) {}

void Report::loadFromFile(const QString &path)
{
    ReportTemplate tpl;
    QString error;
    // A file that does not exist is not read, so the empty template goes in with no error. A read
    // that fails drops whatever was partly read and keeps its error for the next preparation.
    if (QFileInfo::exists(path) && !TemplateReader::readFile(path, tpl, &error))
        tpl = ReportTemplate();
    setTemplate(std::move(tpl), error);
}

void Report::setTemplate(ReportTemplate tpl, const QString &loadError)
{
    m_template = std::move(tpl);
    m_loadError = loadError;
}

bool Report::prepare(const ReportTemplate &tpl, const QString &loadError, const ReportBindings &bindings,
                     PreparedReport &out, QString *errorText, const ReportLimits &limits)
{
    // A template that failed to load never reaches the engine; its load error becomes the whole
    // error text.
    if (!loadError.isEmpty()) {
        if (errorText)
            *errorText = loadError;
        return false;
    }
    return ReportEngine::prepare(tpl, bindings, out, errorText, limits);
}

bool Report::prepare(const ReportBindings &bindings)
{
    PreparedReport pages;
    QString errors;
    // Preparing into a local leaves the earlier pages in place on failure. The error text is
    // replaced either way, because a successful run can also report notes and skipped parts.
    const bool ok = prepare(m_template, m_loadError, bindings, pages, &errors, m_limits);
    m_errorText = errors;
    if (ok)
        m_prepared = std::move(pages);
    return ok;
}

void Report::setPrepared(PreparedReport pages, const QString &errorText)
{
    m_prepared = std::move(pages);
    m_errorText = errorText;
}

ReportTemplate Report::builtInLayout()
{
    // The printable width in pixels is the 297 mm of landscape paper less 20 mm, scaled by
    // ReportPixelsPerMm; every column and line below is sized from it.
    const double width = (297.0 - 20.0) * ReportPixelsPerMm;
    ReportFont white;
    white.bold = true;
    white.color = Qt::white;
    // parentFont is false so the memo keeps the font given here instead of taking its band's.
    auto memo = [](const QString &name, QRectF rect, const QString &text, const ReportFont &font) {
        TemplateObject o;
        o.name = name;
        o.rect = rect;
        o.text = text;
        o.parentFont = false;
        o.style.font = font;
        return o;
    };
    auto line = [](const QString &name, double y, double width) {
        TemplateObject o;
        o.kind = TemplateObject::Line;
        o.name = name;
        o.rect = QRectF(0, y, width, 0);
        o.style.frame.width = 2;
        return o;
    };
    TemplatePage page;
    page.name = QStringLiteral("Page1");
    page.paperMm = {297, 210};

    TemplateBand title;
    title.kind = TemplateBand::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 26.45671;
    ReportFont titleFont = white;
    titleFont.pointSize = 12;
    TemplateObject bar = memo(QStringLiteral("Memo1"), {0, 0, width, 22.67718}, QStringLiteral("Report"), titleFont);
    bar.style.fill = Qt::black;
    bar.style.hAlign = ReportItemStyle::AlignCenter;
    bar.style.vAlign = ReportItemStyle::AlignMiddle;
    title.objects.push_back(bar);
    page.bands.push_back(title);

    // Each field gets one column: the header band shows the field's name in white on black, and
    // the data band prints that field of frxDBDataset4 beneath it.
    const QStringList fields{QStringLiteral("z"),     QStringLiteral("data_z"), QStringLiteral("NChk"),
                             QStringLiteral("NRet"),  QStringLiteral("STax0"),  QStringLiteral("STax1"),
                             QStringLiteral("STax2"), QStringLiteral("STax3"),  QStringLiteral("STax4"),
                             QStringLiteral("SRet0"), QStringLiteral("SRet1"),  QStringLiteral("SRet2"),
                             QStringLiteral("SRet3"), QStringLiteral("SRet4")};
    // The columns are equal, so with these 14 fields each one is a fourteenth of the printable
    // width.
    const double column = width / fields.size();
    TemplateBand header;
    header.kind = TemplateBand::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.top = 50;
    header.height = 26;
    TemplateBand data;
    data.kind = TemplateBand::MasterData;
    data.name = QStringLiteral("MasterData1");
    // The data band's top only places it in the flow, which the engine orders by top.
    data.top = 100;
    data.height = 18.89765;
    data.dataSet = QStringLiteral("frxDBDataset4");
    ReportFont plain;
    for (int i = 0; i < fields.size(); ++i) {
        TemplateObject t =
            memo(QStringLiteral("Header%1").arg(i + 1), {i * column, 0, column, 22.67718}, fields[i], white);
        t.style.fill = Qt::black;
        header.objects.push_back(t);
        data.objects.push_back(memo(QStringLiteral("Data%1").arg(i + 1), {i * column, 0, column, 18.89765},
                                    QStringLiteral("[frxDBDataset4.\"%1\"]").arg(fields[i]), plain));
    }
    header.objects.push_back(line(QStringLiteral("Line1"), 24, width));
    page.bands.push_back(header);
    page.bands.push_back(data);

    TemplateBand footer;
    footer.kind = TemplateBand::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.top = 200;
    footer.height = 26.45671;
    footer.objects.push_back(line(QStringLiteral("Line2"), 0, width));
    footer.objects.push_back(
        memo(QStringLiteral("Memo2"), {0, 3.77953, 300, 18.89765}, QStringLiteral("[Date] [Time]"), plain));
    // The page number is 200 pixels wide and right-aligned, so it ends at the printable width.
    TemplateObject pageNo =
        memo(QStringLiteral("Memo3"), {width - 200, 3.77953, 200, 18.89765}, QStringLiteral("Page [Page#]"), plain);
    pageNo.style.hAlign = ReportItemStyle::AlignRight;
    footer.objects.push_back(pageNo);
    page.bands.push_back(footer);

    ReportTemplate tpl;
    tpl.dataSetNames << QStringLiteral("frxDBDataset4");
    tpl.pages.push_back(std::move(page));
    return tpl;
}
