/*
 * Merges PDFs written by QPdfWriter by reading only enough of each to find its objects.
 * Document::read follows startxref to a single cross-reference table and takes each object's start
 * and end from it. It then goes from the trailer's Root to the catalog's Pages and its Kids. join
 * numbers every part's objects after the ones before it and copies each object with its references
 * rewritten; stream bytes are not touched. It writes one new page tree, cross-reference table and
 * trailer. Any document that does not fit this layout makes the result empty.
 */
#include "reports/PdfJoin.h"

#include <QByteArrayView>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace
{
bool isDelimiter(char c)
{
    return QByteArrayView(" \t\r\n\f()<>[]{}/%").contains(c) || c == '\0';
}

// The number at `at`, moving `at` past it.
std::optional<qint64> numberAt(QByteArrayView text, qsizetype &at)
{
    // At most 12 digits are read, so the value cannot overflow qint64. No digit gives nullopt.
    const qsizetype start = at;
    qint64 value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 12)
        value = value * 10 + (text[at++] - '0');
    if (at == start)
        return std::nullopt;
    return value;
}

void skipSpaces(QByteArrayView text, qsizetype &at)
{
    // Only spaces, LF and CR are skipped.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r'))
        ++at;
}

// "N G R" at `at`: N, moving `at` past it.
std::optional<qint64> referenceAt(QByteArrayView text, qsizetype &at)
{
    // `at` moves only when a whole "N G R" is found. "12 0 R" gives 12, but an R followed by a
    // non-delimiter such as another letter is not taken.
    qsizetype next = at;
    const std::optional<qint64> number = numberAt(text, next);
    skipSpaces(text, next);
    const std::optional<qint64> generation = numberAt(text, next);
    skipSpaces(text, next);
    if (!number || !generation || next >= text.size() || text[next] != 'R' ||
        (next + 1 < text.size() && !isDelimiter(text[next + 1])))
        return std::nullopt;
    at = next + 1;
    return number;
}

// The end of the string that starts at `at` ("(...)" with escapes and nesting, or "<...>").
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    // A hex string ends at the next '>'. A string with no end runs to the end of the text.
    if (text[at] == '<') {
        const qsizetype end = text.indexOf('>', at);
        return end < 0 ? text.size() : end + 1;
    }
    // A backslash skips the escaped byte. "(a(b)c)" reaches depth 1, 2, 1, 0 and ends after the
    // last ')'.
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// An object's text with its references renumbered by `number`, up to its
// stream, whose bytes are copied as they are.
QByteArray renumbered(QByteArrayView text, const std::function<qint64(qint64)> &number)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // Digits count only at a token start, so the 12 in a name such as /F12 is never
        // renumbered.
        const bool tokenStart = at == 0 || isDelimiter(text[at - 1]);
        // A lone '<' starts a hex string, while '<<' and '>>' are dictionary brackets.
        const bool hexString =
            c == '<' && at + 1 < text.size() && text[at + 1] != '<' && (at == 0 || text[at - 1] != '<');
        if (c == '(' || hexString) {
            const qsizetype end = stringEnd(text, at);
            out += text.sliced(at, end - at);
            at = end;
        } else if (tokenStart && text.sliced(at).startsWith("stream")) {
            out += text.sliced(at);
            break;
        } else if (tokenStart && c >= '0' && c <= '9') {
            qsizetype next = at;
            if (const std::optional<qint64> reference = referenceAt(text, next)) {
                // Generations are always written as 0.
                out += QByteArray::number(number(*reference)) + " 0 R";
                at = next;
            } else {
                // A number that is not a reference, such as the 120 in "/Length 120", is copied
                // unchanged.
                numberAt(text, next);
                out += text.sliced(at, next - at);
                at = next;
            }
        } else {
            out += c;
            ++at;
        }
    }
    return out;
}

// One document as its writer laid it out: objects by number, found through
// the cross-reference table.
struct Document {
    // Each object's text spans [offsets[n], ends[n]). Object 0 is never in use, and `has` rejects
    // it.
    QByteArrayView data;
    std::vector<qsizetype> offsets; // by object number; -1 for none
    std::vector<qsizetype> ends;    // where each object's text ends
    qsizetype xref = 0;
    qsizetype firstObject = 0; // where the header ends
    qint64 root = 0, info = 0, pages = 0;
    QList<qint64> kids;

    QByteArrayView object(qint64 number) const { return data.sliced(offsets[number], ends[number] - offsets[number]); }
    // The object's body after "N 0 obj".
    QByteArrayView body(qint64 number) const
    {
        const QByteArrayView text = object(number);
        const qsizetype start = text.indexOf("obj");
        return start < 0 ? QByteArrayView() : text.sliced(start + 3);
    }

    static std::optional<qint64> referenceAfter(QByteArrayView text, QByteArrayView key)
    {
        qsizetype at = text.indexOf(key);
        if (at < 0)
            return std::nullopt;
        at += key.size();
        skipSpaces(text, at);
        return referenceAt(text, at);
    }

    static std::optional<Document> read(QByteArrayView data)
    {
        Document document;
        document.data = data;
        // The last startxref is used; 9 is the length of that keyword.
        qsizetype at = data.lastIndexOf("startxref");
        if (at < 0)
            return std::nullopt;
        at += 9;
        skipSpaces(data, at);
        const std::optional<qint64> xref = numberAt(data, at);
        if (!xref || *xref <= 0 || *xref >= data.size() || !data.sliced(*xref).startsWith("xref"))
            return std::nullopt;
        document.xref = *xref;
        at = *xref + 4;
        skipSpaces(data, at);
        const std::optional<qint64> first = numberAt(data, at);
        skipSpaces(data, at);
        const std::optional<qint64> count = numberAt(data, at);
        skipSpaces(data, at);
        // Only one subsection starting at object 0 is accepted. Its entries have the standard
        // fixed width of 20 bytes.
        if (first != 0 || !count || *count < 1 || at + *count * 20 > data.size())
            return std::nullopt;
        document.offsets.assign(size_t(*count), -1);
        for (qint64 number = 0; number < *count; ++number) {
            const QByteArrayView entry = data.sliced(at + number * 20, 20);
            qsizetype field = 0;
            const std::optional<qint64> offset = numberAt(entry, field);
            if (!offset || *offset >= *xref)
                return std::nullopt;
            // The entry's type byte follows the 10-digit offset and the 5-digit generation; free
            // ('f') entries stay -1.
            if (entry[17] == 'n')
                document.offsets[size_t(number)] = *offset;
        }
        // Each object ends where the next one in the file begins.
        std::vector<qint64> byOffset;
        for (qint64 number = 1; number < *count; ++number)
            if (document.offsets[size_t(number)] >= 0)
                byOffset.push_back(number);
        // A table with no object in use cannot be joined.
        if (byOffset.empty())
            return std::nullopt;
        std::sort(byOffset.begin(), byOffset.end(),
                  [&](qint64 a, qint64 b) { return document.offsets[size_t(a)] < document.offsets[size_t(b)]; });
        document.ends.assign(size_t(*count), 0);
        for (size_t i = 0; i < byOffset.size(); ++i)
            document.ends[size_t(byOffset[i])] =
                i + 1 < byOffset.size() ? document.offsets[size_t(byOffset[i + 1])] : document.xref;
        // The bytes before the first object are the header that join copies from the first
        // document.
        document.firstObject = document.offsets[size_t(byOffset.front())];
        const QByteArrayView trailer = data.sliced(at + *count * 20);
        const std::optional<qint64> root = referenceAfter(trailer, "/Root");
        const std::optional<qint64> info = referenceAfter(trailer, "/Info");
        if (!root || !info || !document.has(*root) || !document.has(*info))
            return std::nullopt;
        document.root = *root;
        document.info = *info;
        const std::optional<qint64> pages = referenceAfter(document.body(*root), "/Pages");
        if (!pages || !document.has(*pages))
            return std::nullopt;
        document.pages = *pages;
        const QByteArrayView pagesBody = document.body(*pages);
        qsizetype kid = pagesBody.indexOf("/Kids");
        const qsizetype kidsEnd = pagesBody.indexOf(']', kid);
        if (kid < 0 || kidsEnd < 0 || (kid = pagesBody.indexOf('[', kid)) < 0)
            return std::nullopt;
        // Every token between '[' and ']' must be a reference to an object in use, or the document
        // is refused.
        for (++kid; kid < kidsEnd;) {
            skipSpaces(pagesBody, kid);
            if (kid >= kidsEnd)
                break;
            const std::optional<qint64> page = referenceAt(pagesBody, kid);
            if (!page || !document.has(*page))
                return std::nullopt;
            document.kids.append(*page);
        }
        return document;
    }

    bool has(qint64 number) const { return number > 0 && number < qint64(offsets.size()) && offsets[number] >= 0; }
};
} // namespace

QByteArray PdfJoin::join(const QList<QByteArray> &documents)
{
    std::vector<Document> parts;
    for (const QByteArray &data : documents) {
        std::optional<Document> document = Document::read(data);
        if (!document)
            return {};
        parts.push_back(std::move(*document));
    }
    if (parts.empty())
        return {};
    // Part k's object n becomes n + base[k]; the later parts' catalogs, page
    // trees and information are left out.
    std::vector<qint64> base(parts.size(), 0);
    // Part k-1 has offsets.size() - 1 numbered objects. With 40 table entries in part 0 and 35 in
    // part 1, base[1] = 39, part 1's objects 1..34 become 40..73, and size is 74.
    for (size_t k = 1; k < parts.size(); ++k)
        base[k] = base[k - 1] + qint64(parts[k - 1].offsets.size()) - 1;
    const qint64 size = base.back() + qint64(parts.back().offsets.size());
    const qint64 pagesObject = parts[0].pages;

    // The header is copied from the first document up to its first object.
    QByteArray out = documents[0].left(parts[0].firstObject);
    std::vector<qsizetype> offsets(size_t(size), -1);
    QByteArray kids;
    qint64 pageCount = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const Document &part = parts[k];
        // References to a later part's page tree point to the first part's page tree instead,
        // which is the one written at the end.
        const auto number = [&](qint64 n) { return k > 0 && n == part.pages ? pagesObject : n + base[k]; };
        for (qint64 page : part.kids) {
            kids += QByteArray::number(number(page)) + " 0 R\n";
            ++pageCount;
        }
        for (qint64 n = 1; n < qint64(part.offsets.size()); ++n) {
            // Skipped objects keep no offset and become free entries in the new table.
            if (!part.has(n) || n == part.pages || (k > 0 && (n == part.root || n == part.info)))
                continue;
            offsets[size_t(number(n))] = out.size();
            // The body runs on to the next object's start, so it still carries its own "endobj".
            out += QByteArray::number(number(n)) + " 0 obj" + renumbered(part.body(n), number);
        }
    }
    // The merged page tree takes the first part's Pages number; its /Count is the total number of
    // pages.
    offsets[size_t(pagesObject)] = out.size();
    out += QByteArray::number(pagesObject) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count " +
           QByteArray::number(pageCount) + "\n>>\nendobj\n";

    // The cross-reference table; the numbers left out are free, each naming the next.
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n";
    // Entry 0 heads a chain of free entries, each naming the next and the last naming 0. With 5
    // and 9 free, 0 names 5, 5 names 9 and 9 names 0.
    std::vector<qint64> free{0};
    for (qint64 n = 1; n < size; ++n)
        if (offsets[size_t(n)] < 0)
            free.push_back(n);
    size_t nextFree = 1;
    for (qint64 n = 0; n < size; ++n) {
        if (n == 0 || offsets[size_t(n)] < 0) {
            const qint64 next = nextFree < free.size() ? free[nextFree++] : 0;
            out += QByteArray::number(next).rightJustified(10, '0') + (n == 0 ? " 65535 f \n" : " 00001 f \n");
        } else {
            out += QByteArray::number(qint64(offsets[size_t(n)])).rightJustified(10, '0') + " 00000 n \n";
        }
    }
    // The first part's catalog and information become the document's; startxref points at the new
    // table.
    out += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " + QByteArray::number(parts[0].info) +
           " 0 R\n/Root " + QByteArray::number(parts[0].root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}
