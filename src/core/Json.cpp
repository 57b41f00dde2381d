/*
 * Parses JSON text into a shared Document that holds its own copy of the source, a flat vector of
 * nodes and a list of child indexes. Nodes keep only offsets into that source, so string and key
 * text is cut out and unescaped only when it is read. A JsonValue pairs the shared document with a
 * node index: parse returns the root at index 0, or an empty value plus the error text. A
 * container's elements lie next to each other in the child list, found through firstChild and
 * childCount.
 */
#include "core/Json.h"

#include <limits>

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text of a string or key whose slice (inside the quotes) holds escapes;
// the parser has checked them.
QString unescape(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        const QChar e = s[++i];
        switch (e.unicode()) {
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u':
            out += QChar(s.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
            break;
        default: out += e; break; // '"', '\\', '/'
        }
    }
    return out;
}

} // namespace

class JsonValue::Parser {
public:
    Parser(const QString &s, Document &document) : m_s(s), m_document(document) {}

    bool document()
    {
        // Offsets are stored as qint32, so a text of 2^31-1 characters or more is refused before
        // any parsing.
        if (m_s.size() >= std::numeric_limits<qint32>::max()) {
            fail(QStringLiteral("text too long"));
            return false;
        }
        // The root is read first, so it gets node 0; only blanks may follow it.
        const bool ok = value(0) >= 0;
        skipBlanks();
        if (ok && m_pos != m_s.size())
            fail(QStringLiteral("unexpected text after the value"));
        // Success means no error was recorded. Inner failures also make outer values fail, and
        // only the first message is kept.
        return m_error.isEmpty();
    }
    QString error() const { return m_error; }

private:
    static constexpr int MaxDepth = 512;

    void fail(const QString &what)
    {
        // Only the first failure is kept, with the offset at which it was noticed. An inner
        // "unexpected end" therefore survives the "invalid value" that each enclosing value adds
        // later.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at offset %2").arg(what).arg(m_pos);
    }
    void skipBlanks()
    {
        // Only space, tab, LF and CR count as blanks, as in JSON.
        while (m_pos < m_s.size() && (m_s[m_pos] == u' ' || m_s[m_pos] == u'\t' || m_s[m_pos] == u'\n' || m_s[m_pos] == u'\r'))
            ++m_pos;
    }
    bool literal(const char *word)
    {
        const QLatin1String w(word);
        // On a mismatch nothing is consumed, and a slice cut short by the end of the text compares
        // unequal.
        if (QStringView(m_s).mid(m_pos, w.size()) != w)
            return false;
        m_pos += w.size();
        return true;
    }

    // The index of the value's node, or -1 on a failure.
    qint32 value(int depth)
    {
        // The root has depth 0 and each element is read at depth+1, so depths 0 to 512 are
        // allowed. This bounds the recursion through container().
        if (depth > MaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return -1;
        }
        skipBlanks();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("unexpected end"));
            return -1;
        }
        // The slot is reserved before any elements are read, so a container always has a smaller
        // index than its elements and the root gets 0.
        const qint32 index = qint32(m_document.nodes.size());
        m_document.nodes.emplace_back();
        Node node;
        node.begin = qint32(m_pos);
        const QChar c = m_s[m_pos];
        bool ok = true;
        if (c == u'{') {
            node.type = Object;
            ok = container(node, depth, u'}');
        } else if (c == u'[') {
            node.type = Array;
            ok = container(node, depth, u']');
        } else if (c == u'"') {
            node.type = String;
            ok = string(&node.escaped);
        } else if (c == u't' || c == u'f') {
            node.type = Bool;
            // A "t" or "f" tries both words, so "tru" or "fx" fails.
            ok = literal("true") || literal("false");
        } else if (c == u'n') {
            node.type = Null;
            ok = literal("null");
        } else {
            // Anything else is tried as a number, so a stray character fails there and is reported
            // as an invalid value.
            node.type = Number;
            ok = number();
        }
        if (!ok) {
            fail(QStringLiteral("invalid value"));
            return -1;
        }
        node.end = qint32(m_pos);
        m_document.nodes[size_t(index)] = node; // the vector may have grown meanwhile
        return index;
    }

    bool number()
    {
        // Accepts an optional minus, at least one digit, then an optional fraction and an optional
        // exponent, each needing at least one digit. "-1.5e+3" passes; "1." and "1e" fail.
        const qsizetype start = m_pos;
        if (m_pos < m_s.size() && m_s[m_pos] == u'-')
            ++m_pos;
        const qsizetype digits = m_pos;
        while (m_pos < m_s.size() && m_s[m_pos].isDigit())
            ++m_pos;
        if (m_pos == digits)
            return false;
        if (m_pos < m_s.size() && m_s[m_pos] == u'.') {
            ++m_pos;
            const qsizetype fraction = m_pos;
            while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                ++m_pos;
            if (m_pos == fraction)
                return false;
        }
        if (m_pos < m_s.size() && (m_s[m_pos] == u'e' || m_s[m_pos] == u'E')) {
            ++m_pos;
            if (m_pos < m_s.size() && (m_s[m_pos] == u'+' || m_s[m_pos] == u'-'))
                ++m_pos;
            const qsizetype exponent = m_pos;
            while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                ++m_pos;
            if (m_pos == exponent)
                return false;
        }
        return m_pos > start;
    }

    // Checks a string from its opening quote to past its closing one; its text
    // is cut out only when asked for.
    bool string(bool *escaped)
    {
        // The caller has checked the opening quote. On success m_pos stands just past the closing
        // quote.
        ++m_pos; // opening quote
        *escaped = false;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos++];
            if (c == u'"')
                return true;
            if (c != u'\\')
                continue;
            *escaped = true;
            if (m_pos >= m_s.size())
                return false;
            const QChar e = m_s[m_pos++];
            switch (e.unicode()) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u':
                if (m_pos + 4 > m_s.size())
                    return false;
                for (int i = 0; i < 4; ++i)
                    if (!isHex(m_s[m_pos + i]))
                        return false;
                m_pos += 4;
                break;
            default:
                return false;
            }
        }
        // Text that ends before the closing quote fails.
        return false;
    }

    // An array or object: its elements become consecutive entries of the
    // document's child list once all of them are read.
    bool container(Node &node, int depth, char16_t close)
    {
        // Element indexes are pushed on m_stack above a mark, and nested containers push theirs
        // higher still. done() moves the slice above the mark into the child list, so each
        // container's elements are contiguous. For [[1],2] the children list becomes [2, 1, 3]:
        // the inner element first, then the outer container's two elements.
        const bool isObject = close == u'}';
        ++m_pos;
        skipBlanks();
        const size_t mark = m_stack.size();
        // `node` is value()'s local copy, which value() writes into the vector once this returns.
        auto done = [&] {
            node.firstChild = qint32(m_document.children.size());
            node.childCount = qint32(m_stack.size() - mark);
            m_document.children.insert(m_document.children.end(), m_stack.begin() + qsizetype(mark), m_stack.end());
            m_stack.resize(mark);
            return true;
        };
        if (m_pos < m_s.size() && m_s[m_pos] == close) {
            ++m_pos;
            return done();
        }
        for (;;) {
            // A key's offsets point inside its quotes. For array elements both stay 0.
            qint32 keyBegin = 0, keyEnd = 0;
            bool keyEscaped = false;
            if (isObject) {
                skipBlanks();
                if (m_pos >= m_s.size() || m_s[m_pos] != u'"')
                    return false;
                keyBegin = qint32(m_pos + 1);
                if (!string(&keyEscaped))
                    return false;
                // m_pos is past the closing quote, so one less ends the key just before that
                // quote.
                keyEnd = qint32(m_pos - 1);
                skipBlanks();
                if (m_pos >= m_s.size() || m_s[m_pos] != u':')
                    return false;
                ++m_pos;
            }
            const qint32 element = value(depth + 1);
            if (element < 0)
                return false;
            // The reference is taken only after value() returns, since value() may grow the node
            // vector and move its entries.
            Node &e = m_document.nodes[size_t(element)];
            e.keyBegin = keyBegin;
            e.keyEnd = keyEnd;
            e.keyEscaped = keyEscaped;
            m_stack.push_back(element);
            skipBlanks();
            if (m_pos >= m_s.size())
                return false;
            // After an element only the closing bracket or a comma may follow. "[1,]" fails
            // because the next value() reads "]" as a number, and "{"a":1,}" fails because a key
            // must start with a quote.
            const QChar c = m_s[m_pos++];
            if (c == close)
                return done();
            if (c != u',')
                return false;
        }
    }

    const QString &m_s;
    Document &m_document;
    std::vector<qint32> m_stack; // elements of the containers being read
    qsizetype m_pos = 0;
    QString m_error;
};

// The parser reads document->source, the copy the document keeps, so node offsets stay valid for
// every JsonValue that shares the document, however long `text` lives.
JsonValue JsonValue::parse(const QString &text, QString *error)
{
    auto document = std::make_shared<Document>();
    document->source = text;
    Parser parser(document->source, *document);
    const bool ok = parser.document();
    if (error)
        *error = parser.error();
    // The root is node 0, the first one value() reserved.
    return ok ? JsonValue(std::move(document), 0) : JsonValue();
}

QString JsonValue::value() const
{
    // Values that are not strings return their JSON text as written, e.g. a number gives "12.50".
    if (type() != String)
        return jsonText();
    const Node &n = node();
    // Drops the two quotes: begin is the opening quote and end is just past the closing one.
    const QStringView inside = QStringView(m_document->source).mid(n.begin + 1, n.end - n.begin - 2);
    return n.escaped ? unescape(inside) : inside.toString();
}

QString JsonValue::jsonText() const
{
    // An empty value, from a failed parse or a missing member, gives empty text.
    if (!m_document)
        return {};
    const Node &n = node();
    return m_document->source.mid(n.begin, n.end - n.begin);
}

JsonValue JsonValue::child(qsizetype index) const
{
    // Reads the child list directly; at(), operator[] and keyAt() check the index before they call
    // this.
    return JsonValue(m_document, m_document->children[size_t(node().firstChild + index)]);
}

JsonValue JsonValue::at(qsizetype index) const
{
    if (index < 0 || index >= size())
        return {};
    return child(index);
}

JsonValue JsonValue::operator[](const QString &key) const
{
    if (type() != Object)
        return {};
    const QStringView source(m_document->source);
    const Node &n = node();
    // Members are searched in document order, so with duplicate keys the first one wins. An
    // escaped key is compared by its decoded text.
    for (qint32 i = 0; i < n.childCount; ++i) {
        const Node &member = m_document->nodes[size_t(m_document->children[size_t(n.firstChild + i)])];
        const QStringView name = source.mid(member.keyBegin, member.keyEnd - member.keyBegin);
        if (member.keyEscaped ? unescape(name) == key : name == key)
            return child(i);
    }
    return {};
}

QString JsonValue::keyAt(qsizetype index) const
{
    // A value that is not an object, or an index out of range, gives an empty name.
    if (type() != Object || index < 0 || index >= size())
        return {};
    const Node &member = m_document->nodes[size_t(m_document->children[size_t(node().firstChild + index)])];
    const QStringView name = QStringView(m_document->source).mid(member.keyBegin, member.keyEnd - member.keyBegin);
    return member.keyEscaped ? unescape(name) : name.toString();
}
