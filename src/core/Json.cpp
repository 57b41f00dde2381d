#include "core/Json.h"

class JsonValue::Parser {
public:
    explicit Parser(const QString &s) : m_s(s) {}

    std::shared_ptr<Node> document()
    {
        auto node = value(0);
        skipBlanks();
        if (node && m_pos != m_s.size())
            fail(QStringLiteral("unexpected text after the value"));
        return m_error.isEmpty() ? node : nullptr;
    }
    QString error() const { return m_error; }

private:
    static constexpr int MaxDepth = 512;

    void fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at offset %2").arg(what).arg(m_pos);
    }
    void skipBlanks()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == u' ' || m_s[m_pos] == u'\t' || m_s[m_pos] == u'\n' || m_s[m_pos] == u'\r'))
            ++m_pos;
    }
    bool literal(const char *word)
    {
        const QLatin1String w(word);
        if (QStringView(m_s).mid(m_pos, w.size()) != w)
            return false;
        m_pos += w.size();
        return true;
    }

    std::shared_ptr<Node> value(int depth)
    {
        if (depth > MaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return nullptr;
        }
        skipBlanks();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("unexpected end"));
            return nullptr;
        }
        auto node = std::make_shared<Node>();
        node->begin = m_pos;
        const QChar c = m_s[m_pos];
        bool ok = true;
        if (c == u'{')
            ok = object(*node, depth);
        else if (c == u'[')
            ok = array(*node, depth);
        else if (c == u'"') {
            node->type = String;
            ok = string(node->text);
        } else if (c == u't' || c == u'f') {
            node->type = Bool;
            ok = literal("true") || literal("false");
        } else if (c == u'n') {
            node->type = Null;
            ok = literal("null");
        } else {
            node->type = Number;
            ok = number();
        }
        if (!ok) {
            fail(QStringLiteral("invalid value"));
            return nullptr;
        }
        node->end = m_pos;
        return node;
    }

    bool number()
    {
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

    bool string(QString &out)
    {
        ++m_pos; // opening quote
        // Most strings hold no escape: take the run up to the first quote or
        // backslash in one piece (goods tables hold a hundred thousand of them).
        qsizetype run = m_pos;
        while (run < m_s.size() && m_s[run] != u'"' && m_s[run] != u'\\')
            ++run;
        out += QStringView(m_s).mid(m_pos, run - m_pos);
        m_pos = run;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_s.size())
                return false;
            const QChar e = m_s[m_pos++];
            switch (e.unicode()) {
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case '/': out += u'/'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'u': {
                bool ok = false;
                const ushort code = m_s.mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok || m_pos + 4 > m_s.size())
                    return false;
                out += QChar(code);
                m_pos += 4;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool array(Node &node, int depth)
    {
        node.type = Array;
        ++m_pos;
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == u']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            auto element = value(depth + 1);
            if (!element)
                return false;
            node.children.append({QString(), element});
            skipBlanks();
            if (m_pos >= m_s.size())
                return false;
            const QChar c = m_s[m_pos++];
            if (c == u']')
                return true;
            if (c != u',')
                return false;
        }
    }

    bool object(Node &node, int depth)
    {
        node.type = Object;
        node.children.reserve(8);
        ++m_pos;
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == u'}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            skipBlanks();
            QString key;
            if (m_pos >= m_s.size() || m_s[m_pos] != u'"' || !string(key))
                return false;
            shareKey(key);
            skipBlanks();
            if (m_pos >= m_s.size() || m_s[m_pos] != u':')
                return false;
            ++m_pos;
            auto member = value(depth + 1);
            if (!member)
                return false;
            node.children.append({key, member});
            skipBlanks();
            if (m_pos >= m_s.size())
                return false;
            const QChar c = m_s[m_pos++];
            if (c == u'}')
                return true;
            if (c != u',')
                return false;
        }
    }

    // Arrays of records repeat the same few keys: keep one copy of each.
    void shareKey(QString &key)
    {
        for (const QString &known : m_keys)
            if (known == key) {
                key = known;
                return;
            }
        if (m_keys.size() < 32)
            m_keys.append(key);
    }

    const QString &m_s;
    QList<QString> m_keys;
    qsizetype m_pos = 0;
    QString m_error;
};

JsonValue JsonValue::parse(const QString &text, QString *error)
{
    auto source = std::make_shared<const QString>(text);
    Parser parser(*source);
    auto root = parser.document();
    if (error)
        *error = parser.error();
    return root ? JsonValue(source, root) : JsonValue();
}

QString JsonValue::value() const
{
    if (!m_node)
        return {};
    return m_node->type == String ? m_node->text : jsonText();
}

QString JsonValue::jsonText() const
{
    return m_node ? m_source->mid(m_node->begin, m_node->end - m_node->begin) : QString();
}

qsizetype JsonValue::size() const { return m_node ? m_node->children.size() : 0; }

JsonValue JsonValue::at(qsizetype index) const
{
    if (!m_node || index < 0 || index >= m_node->children.size())
        return {};
    return JsonValue(m_source, m_node->children[index].second);
}

JsonValue JsonValue::operator[](const QString &key) const
{
    if (type() != Object)
        return {};
    for (const auto &member : m_node->children)
        if (member.first == key)
            return JsonValue(m_source, member.second);
    return {};
}

QString JsonValue::keyAt(qsizetype index) const
{
    return m_node && index >= 0 && index < m_node->children.size() ? m_node->children[index].first : QString();
}
