#include "reports/PdfExport.h"

#include "reports/PageRenderer.h"
#include "reports/ReportFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {
const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
constexpr int Resolution = 600;

QPageLayout layoutOf(const ReportPage &page)
{
    const QSizeF mm = page.paperMm;
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The document information names the author; XMP carries it for PDF readers
// that look there.
QByteArray xmp(const QString &title)
{
    const QString escapedTitle = title.toHtmlEscaped();
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
               " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
               "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
               "<pdf:Producer>%2</pdf:Producer>\n"
               "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
        .arg(escapedTitle, ProgramName)
        .toUtf8();
}
} // namespace

bool PdfExport::write(const PreparedReport &report, const QString &path, const QString &title, QString *error)
{
    // The writer makes many small writes; gathering them in memory first is much
    // faster than sending each to the file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        writer.setCreator(ProgramName);
        writer.setTitle(title);
        writer.setDocumentXmpMetadata(xmp(title));
        const std::vector<ReportPage> &pages = report.pages;
        if (!pages.empty())
            writer.setPageLayout(layoutOf(pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = ReportFile::failure(path, QStringLiteral("не удалось начать документ PDF"));
            return false;
        }
        const double scale = Resolution / 96.0;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutOf(pages[i]));
                writer.newPage();
            }
            painter.resetTransform();
            painter.scale(scale, scale);
            PageRenderer::paintPage(painter, report, int(i));
        }
        painter.end();
    }
    buffer.close();
    return ReportFile::write(path, buffer.data(), error);
}
