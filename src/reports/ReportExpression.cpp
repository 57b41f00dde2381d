#include "reports/ReportExpression.h"

#include "core/Formats.h"
#include "reports/ReportFormat.h"

#include <cmath>
#include <stdexcept>

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime;
}

bool truth(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isText(v))
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return ReportFormat::toNumber(v) != 0;
}

QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

// Values compare as numbers when both read as numbers, as date-times when both are
// dates, else as text.
int compare(const QVariant &a, const QVariant &b)
{
    if (isDate(a) && isDate(b)) {
        const QDateTime x = asDateTime(a), y = asDateTime(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    bool okA = false, okB = false;
    const double x = ReportFormat::toNumber(a, &okA);
    const double y = ReportFormat::toNumber(b, &okB);
    if (okA && okB && !(isText(a) && isText(b)))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(ReportFormat::plainText(a), ReportFormat::plainText(b));
}

struct ParseError : std::runtime_error {
    explicit ParseError(const QString &text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

} // namespace

class ReportExpression::Parser {
public:
    Parser(ReportExpression &e, const QString &text, ExpressionScope &scope) : m_e(e), m_s(text), m_scope(scope) {}

    int parse()
    {
        const int root = parseOr();
        skipSpace();
        if (m_p < m_s.size())
            fail(QStringLiteral("лишний текст «%1»").arg(m_s.mid(m_p)));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &what) { throw ParseError(what); }

    void skipSpace()
    {
        while (m_p < m_s.size() && m_s[m_p].isSpace())
            ++m_p;
    }
    bool peek(QLatin1String token)
    {
        skipSpace();
        return m_s.mid(m_p, token.size()) == token;
    }
    bool accept(QLatin1String token)
    {
        if (!peek(token))
            return false;
        m_p += token.size();
        return true;
    }
    void expect(QLatin1String token)
    {
        if (!accept(token))
            fail(QStringLiteral("ожидается «%1»").arg(token));
    }
    // A keyword such as "and" is a whole word.
    bool acceptWord(const QString &word)
    {
        skipSpace();
        const qsizetype end = m_p + word.size();
        if (m_s.mid(m_p, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (end < m_s.size() && isIdentChar(m_s[end]))
            return false;
        m_p = end;
        return true;
    }

    int add(Node node)
    {
        m_e.m_nodes.push_back(std::move(node));
        return int(m_e.m_nodes.size()) - 1;
    }
    int binary(const QString &op, int a, int b)
    {
        Node n;
        n.kind = Binary;
        n.name = op;
        n.args = {a, b};
        return add(std::move(n));
    }

    int parseOr()
    {
        int left = parseAnd();
        while (acceptWord(QStringLiteral("or")))
            left = binary(QStringLiteral("or"), left, parseAnd());
        return left;
    }
    int parseAnd()
    {
        int left = parseComparison();
        while (acceptWord(QStringLiteral("and")))
            left = binary(QStringLiteral("and"), left, parseComparison());
        return left;
    }
    int parseComparison()
    {
        int left = parseAdditive();
        for (;;) {
            skipSpace();
            // "<" opening a reference is not an operator.
            if (peek(QLatin1String("<")) && referenceEnd() > 0)
                return left;
            QString op;
            for (const char *candidate : {"<>", "<=", ">=", "=", "<", ">"})
                if (accept(QLatin1String(candidate))) {
                    op = QString::fromLatin1(candidate);
                    break;
                }
            if (op.isEmpty())
                return left;
            left = binary(op, left, parseAdditive());
        }
    }
    int parseAdditive()
    {
        int left = parseMultiplicative();
        for (;;) {
            if (accept(QLatin1String("+")))
                left = binary(QStringLiteral("+"), left, parseMultiplicative());
            else if (accept(QLatin1String("-")))
                left = binary(QStringLiteral("-"), left, parseMultiplicative());
            else
                return left;
        }
    }
    int parseMultiplicative()
    {
        int left = parseUnary();
        for (;;) {
            if (accept(QLatin1String("*")))
                left = binary(QStringLiteral("*"), left, parseUnary());
            else if (accept(QLatin1String("/")))
                left = binary(QStringLiteral("/"), left, parseUnary());
            else if (acceptWord(QStringLiteral("div")))
                left = binary(QStringLiteral("div"), left, parseUnary());
            else if (acceptWord(QStringLiteral("mod")))
                left = binary(QStringLiteral("mod"), left, parseUnary());
            else
                return left;
        }
    }
    int parseUnary()
    {
        if (accept(QLatin1String("-"))) {
            Node n;
            n.kind = Negate;
            n.args = {parseUnary()};
            return add(std::move(n));
        }
        if (acceptWord(QStringLiteral("not"))) {
            Node n;
            n.kind = Not;
            n.args = {parseUnary()};
            return add(std::move(n));
        }
        return parsePrimary();
    }

    // With the cursor on "<": the position after the matching ">" when a field or
    // variable reference follows, else 0.
    qsizetype referenceEnd() const
    {
        qsizetype i = m_p + 1;
        if (i >= m_s.size() || !isIdentStart(m_s[i]))
            return 0;
        while (i < m_s.size()) {
            const QChar c = m_s[i];
            if (c == QLatin1Char('>'))
                return i + 1;
            if (c == QLatin1Char('"')) {
                const qsizetype close = m_s.indexOf(QLatin1Char('"'), i + 1);
                if (close < 0)
                    return 0;
                i = close + 1;
                continue;
            }
            if (!isIdentChar(c) && c != QLatin1Char('.') && c != QLatin1Char(' '))
                return 0;
            ++i;
        }
        return 0;
    }

    QString identifier()
    {
        skipSpace();
        if (m_p >= m_s.size() || !isIdentStart(m_s[m_p]))
            fail(QStringLiteral("ожидается имя"));
        const qsizetype start = m_p;
        while (m_p < m_s.size() && isIdentChar(m_s[m_p]))
            ++m_p;
        return m_s.mid(start, m_p - start);
    }

    // After "Data.": the field name, quoted or bare.
    QString fieldName()
    {
        skipSpace();
        if (m_p < m_s.size() && m_s[m_p] == QLatin1Char('"')) {
            const qsizetype close = m_s.indexOf(QLatin1Char('"'), m_p + 1);
            if (close < 0)
                fail(QStringLiteral("незакрытая кавычка"));
            const QString name = m_s.mid(m_p + 1, close - m_p - 1);
            m_p = close + 1;
            return name;
        }
        return identifier();
    }

    int reference(const QString &first)
    {
        if (accept(QLatin1String("."))) {
            const QString field = fieldName();
            QString error;
            Node n;
            n.kind = Field;
            n.name = first + QStringLiteral(".\"") + field + QLatin1Char('"');
            n.slot = m_scope.bindField(first, field, &error);
            if (n.slot < 0)
                fail(error);
            return add(std::move(n));
        }
        if (!m_scope.hasVariable(first))
            fail(QStringLiteral("неизвестная переменная «%1»").arg(first));
        if (first.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0
            || first.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
            m_e.m_usesTotalPages = true;
        Node n;
        n.kind = Variable;
        n.name = first;
        return add(std::move(n));
    }

    int parsePrimary()
    {
        skipSpace();
        if (m_p >= m_s.size())
            fail(QStringLiteral("неожиданный конец выражения"));
        const QChar c = m_s[m_p];
        if (c == QLatin1Char('(')) {
            ++m_p;
            const int inner = parseOr();
            expect(QLatin1String(")"));
            return inner;
        }
        if (c == QLatin1Char('\'')) {
            QString text;
            ++m_p;
            for (;;) {
                if (m_p >= m_s.size())
                    fail(QStringLiteral("незакрытая строка"));
                if (m_s[m_p] == QLatin1Char('\'')) {
                    if (m_p + 1 < m_s.size() && m_s[m_p + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        m_p += 2;
                        continue;
                    }
                    ++m_p;
                    break;
                }
                text += m_s[m_p++];
            }
            Node n;
            n.value = text;
            return add(std::move(n));
        }
        if (c.isDigit()) {
            const qsizetype start = m_p;
            while (m_p < m_s.size() && (m_s[m_p].isDigit() || m_s[m_p] == QLatin1Char('.')))
                ++m_p;
            Node n;
            n.value = m_s.mid(start, m_p - start).toDouble();
            return add(std::move(n));
        }
        if (c == QLatin1Char('<')) {
            const qsizetype end = referenceEnd();
            if (end == 0)
                fail(QStringLiteral("неверная ссылка"));
            ++m_p;
            const QString first = identifier();
            const int node = reference(first);
            expect(QLatin1String(">"));
            return node;
        }
        if (!isIdentStart(c))
            fail(QStringLiteral("непонятный символ «%1»").arg(c));
        const QString name = identifier();
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            Node n;
            n.value = name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            return add(std::move(n));
        }
        if (peek(QLatin1String("(")))
            return functionCall(name.toUpper());
        return reference(name);
    }

    int functionCall(const QString &name)
    {
        expect(QLatin1String("("));
        static const QStringList aggregates{QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
                                            QStringLiteral("MAX"), QStringLiteral("COUNT")};
        const qsizetype aggregate = aggregates.indexOf(name);
        if (aggregate >= 0) {
            Aggregate a;
            a.function = Aggregate::Function(aggregate);
            if (a.function != Aggregate::Count) {
                a.argument = parseOr();
                expect(QLatin1String(","));
            }
            a.band = identifier();
            if (accept(QLatin1String(",")))
                a.flags = int(ReportFormat::toNumber(m_e.m_nodes[size_t(parsePrimary())].value));
            expect(QLatin1String(")"));
            m_e.m_aggregates.push_back(a);
            Node n;
            n.kind = AggregateRef;
            n.slot = int(m_e.m_aggregates.size()) - 1;
            return add(std::move(n));
        }
        static const QHash<QString, int> arity{
            {QStringLiteral("IIF"), 3},        {QStringLiteral("FORMATFLOAT"), 2},
            {QStringLiteral("FORMATDATETIME"), 2}, {QStringLiteral("DATETOSTR"), 1},
            {QStringLiteral("TIMETOSTR"), 1},  {QStringLiteral("ABS"), 1},
            {QStringLiteral("ROUND"), 1},      {QStringLiteral("TRUNC"), 1},
            {QStringLiteral("UPPERCASE"), 1},  {QStringLiteral("LOWERCASE"), 1},
            {QStringLiteral("TRIM"), 1},       {QStringLiteral("LENGTH"), 1},
            {QStringLiteral("COPY"), 3},       {QStringLiteral("INTTOSTR"), 1},
            {QStringLiteral("FLOATTOSTR"), 1},
        };
        if (!arity.contains(name))
            fail(QStringLiteral("неизвестная функция «%1»").arg(name));
        Node n;
        n.kind = Call;
        n.name = name;
        if (!peek(QLatin1String(")"))) {
            do
                n.args.push_back(parseOr());
            while (accept(QLatin1String(",")));
        }
        expect(QLatin1String(")"));
        if (int(n.args.size()) != arity.value(name))
            fail(QStringLiteral("неверное число аргументов %1").arg(name));
        return add(std::move(n));
    }

    ReportExpression &m_e;
    const QString &m_s;
    ExpressionScope &m_scope;
    qsizetype m_p = 0;
};

bool ReportExpression::compile(const QString &text, ExpressionScope &scope, QString *error)
{
    m_nodes.clear();
    m_aggregates.clear();
    m_usesTotalPages = false;
    try {
        Parser parser(*this, text, scope);
        m_root = parser.parse();
        return true;
    } catch (const ParseError &e) {
        if (error)
            *error = QStringLiteral("[%1]: %2").arg(text, e.message);
        m_root = -1;
        return false;
    }
}

QVariant ReportExpression::evaluateNode(int index, const ExpressionScope &scope) const
{
    if (index < 0)
        return {};
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Constant: return n.value;
    case Field: return scope.fieldValue(n.slot);
    case Variable: return scope.variable(n.name);
    case AggregateRef: return scope.aggregateValue(m_aggregates[size_t(n.slot)].slot);
    case Negate: return -ReportFormat::toNumber(evaluateNode(n.args[0], scope));
    case Not: return !truth(evaluateNode(n.args[0], scope));
    case Call: return call(n, scope);
    case Binary: break;
    }
    const QString &op = n.name;
    if (op == QLatin1String("and"))
        return truth(evaluateNode(n.args[0], scope)) && truth(evaluateNode(n.args[1], scope));
    if (op == QLatin1String("or"))
        return truth(evaluateNode(n.args[0], scope)) || truth(evaluateNode(n.args[1], scope));
    const QVariant a = evaluateNode(n.args[0], scope);
    const QVariant b = evaluateNode(n.args[1], scope);
    if (op == QLatin1String("+")) {
        // Text joins text; beside a number, a text that reads as a number (or is
        // empty) adds up, so 0 + <a> + <b> sums amounts stored as text.
        auto numeric = [](const QVariant &v) {
            bool ok = false;
            ReportFormat::toNumber(v, &ok);
            return ok || v.isNull() || (isText(v) && v.toString().trimmed().isEmpty());
        };
        const bool bothText = (isText(a) || a.isNull()) && (isText(b) || b.isNull());
        if (bothText || !numeric(a) || !numeric(b))
            return QString(ReportFormat::plainText(a) + ReportFormat::plainText(b));
        return ReportFormat::toNumber(a) + ReportFormat::toNumber(b);
    }
    const double x = ReportFormat::toNumber(a), y = ReportFormat::toNumber(b);
    if (op == QLatin1String("-"))
        return x - y;
    if (op == QLatin1String("*"))
        return x * y;
    if (op == QLatin1String("/"))
        return y == 0 ? QVariant() : QVariant(x / y);
    if (op == QLatin1String("div"))
        return y == 0 ? QVariant() : QVariant(std::trunc(x / y));
    if (op == QLatin1String("mod"))
        return y == 0 ? QVariant() : QVariant(std::fmod(std::trunc(x), std::trunc(y)));
    const int c = compare(a, b);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

QVariant ReportExpression::call(const Node &n, const ExpressionScope &scope) const
{
    auto arg = [&](int i) { return evaluateNode(n.args[size_t(i)], scope); };
    const QString &f = n.name;
    if (f == QLatin1String("IIF"))
        return truth(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("FORMATFLOAT"))
        return Formats::formatFloat(arg(0).toString(), ReportFormat::toNumber(arg(1)));
    if (f == QLatin1String("FORMATDATETIME"))
        return Formats::formatDateTime(arg(0).toString(), asDateTime(arg(1)));
    if (f == QLatin1String("DATETOSTR"))
        return Formats::shortDateText(asDateTime(arg(0)).date());
    if (f == QLatin1String("TIMETOSTR"))
        return Formats::longTimeText(asDateTime(arg(0)).time());
    if (f == QLatin1String("ABS"))
        return std::abs(ReportFormat::toNumber(arg(0)));
    if (f == QLatin1String("ROUND"))
        return std::round(ReportFormat::toNumber(arg(0)));
    if (f == QLatin1String("TRUNC"))
        return std::trunc(ReportFormat::toNumber(arg(0)));
    if (f == QLatin1String("UPPERCASE"))
        return ReportFormat::plainText(arg(0)).toUpper();
    if (f == QLatin1String("LOWERCASE"))
        return ReportFormat::plainText(arg(0)).toLower();
    if (f == QLatin1String("TRIM"))
        return ReportFormat::plainText(arg(0)).trimmed();
    if (f == QLatin1String("LENGTH"))
        return double(ReportFormat::plainText(arg(0)).size());
    if (f == QLatin1String("COPY"))
        return ReportFormat::plainText(arg(0)).mid(qsizetype(ReportFormat::toNumber(arg(1))) - 1,
                                                   qsizetype(ReportFormat::toNumber(arg(2))));
    // INTTOSTR, FLOATTOSTR
    return ReportFormat::plainText(arg(0));
}
