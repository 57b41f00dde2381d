/*
 * Writes a prepared report to a PDF file by splitting its pages into parts and painting each part
 * into an in-memory PDF on a worker thread. When there is more than one part, the parts are merged
 * with PdfJoin. One atomic flag wraps the caller's page callback, so a stop seen on any thread
 * stops every part. After the threads finish, a stop is reported first, then a part that could not
 * start, then a failed join. Otherwise the bytes go to ReportFile::write.
 */
#include "reports/PdfExport.h"

#include "reports/PageRenderer.h"
#include "reports/PdfJoin.h"
#include "reports/ReportFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>

namespace {
const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
// Dots per inch of the writer. Painting is scaled by 600 / 96 = 6.25, so one logical unit (a
// 96-dpi pixel) covers 6.25 device dots.
constexpr int Resolution = 600;

// A wider-than-tall paper is passed upright and marked Landscape: 297×210 mm becomes a 210×297
// page size in landscape. Margins are zero so the page's top-left corner is the painter's origin,
// as paintPage requires.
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
    // The title goes inside XML text and must be escaped; the program name is inserted as it is.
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

// The pages [first, last) as one PDF document; empty when the writer cannot
// start or `pageWritten` stops it.
QByteArray writeDocument(const PreparedReport &report, size_t first, size_t last, const QString &title,
                         const PageWritten &pageWritten)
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
        // The first page's layout must be set before the painter begins; each later page sets its
        // layout before newPage so that page takes its own paper size.
        if (first < last)
            writer.setPageLayout(layoutOf(pages[first]));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        const double scale = Resolution / 96.0;
        for (size_t i = first; i < last; ++i) {
            if (i > first) {
                writer.setPageLayout(layoutOf(pages[i]));
                writer.newPage();
            }
            // Resetting before scaling keeps the scale from compounding page after page.
            painter.resetTransform();
            painter.scale(scale, scale);
            PageRenderer::paintPage(painter, report, int(i));
            // An empty result tells write that this part was stopped or never started.
            if (pageWritten && !pageWritten())
                return {};
        }
        // Ending the painter finishes the document; the closing brace then destroys the writer
        // before the buffer's bytes are read.
        painter.end();
    }
    return buffer.data();
}

// A long report is written in as many parts as there are cores, each part's
// pages by a writer of its own on a thread of its own, and the parts joined.
QList<std::pair<size_t, size_t>> partsOf(size_t pages)
{
    // Fewer than 100 pages stay in one part, and there are never more parts than cores. Example:
    // 230 pages on 8 cores gives 230 / 50 = 4 parts, [0,57), [57,115), [115,172) and [172,230).
    constexpr size_t LeastPagesAPart = 50;
    const size_t count =
        std::clamp<size_t>(pages / LeastPagesAPart, 1, size_t(std::max(1, QThread::idealThreadCount())));
    QList<std::pair<size_t, size_t>> parts;
    for (size_t k = 0; k < count; ++k)
        parts.append({pages * k / count, pages * (k + 1) / count});
    return parts;
}
} // namespace

bool PdfExport::write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                      const PageWritten &pageWritten)
{
    // Once any thread sets this, every later call answers false without asking the caller again,
    // so the other parts stop after their current page.
    std::atomic_bool stopped = false;
    const PageWritten written = [&] {
        if (stopped || (pageWritten && !pageWritten()))
            stopped = true;
        return !stopped;
    };
    // The results are in the order of the parts, and so in page order.
    const QList<QByteArray> documents =
        QtConcurrent::blockingMapped(partsOf(report.pages.size()), [&](const std::pair<size_t, size_t> &part) {
            return writeDocument(report, part.first, part.second, title, written);
        });
    // This is checked before the emptiness test, because stopped parts also return empty arrays.
    if (stopped) {
        if (error)
            *error = ReportFile::stopped(path);
        return false;
    }
    // An empty part means its writer could not begin.
    const bool started =
        std::none_of(documents.begin(), documents.end(), [](const QByteArray &d) { return d.isEmpty(); });
    // A single part is used as written, with no join.
    const QByteArray pdf = !started                ? QByteArray()
                           : documents.size() == 1 ? documents.front()
                                                   : PdfJoin::join(documents);
    if (pdf.isEmpty()) {
        if (error)
            *error = ReportFile::failure(path, started ? QStringLiteral("не удалось собрать документ PDF")
                                                       : QStringLiteral("не удалось начать документ PDF"));
        return false;
    }
    return ReportFile::write(path, pdf, error);
}
