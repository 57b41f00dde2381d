/*
 * Compiles the text of a report expression into a flat vector of nodes and evaluates that tree
 * against an ExpressionScope. The Parser reads by recursive descent, with one function per
 * precedence level from "or" down to primaries. Each node is appended to m_nodes and referred to
 * by index, so a node's operands always sit before it. Fields and variables are bound to scope
 * slots at compile time, and aggregates are recorded in m_aggregates for the engine. Evaluation
 * walks from m_root, folds operator runs left to right through apply, and runs functions through
 * call.
 */
#include "reports/ReportExpression.h"

#include "core/Formats.h"
#include "reports/ReportFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{

// A '#' may appear inside a name but cannot start one, so TotalPages# reads as a single
// identifier.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}
bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime;
}

// A text is true only when it is "True" in any case, so the text "1" is false while the number 1
// is true. Any other value is true when its number is not 0.
bool truth(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isText(v))
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return ReportFormat::toNumber(v) != 0;
}

// A date becomes its midnight, and a bare time is placed on one fixed date, so times compare with
// each other by time of day.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

// A whole number for a count or position; far-off values (and NaN) are held
// inside what the conversion can take.
qsizetype wholeNumber(double v)
{
    if (std::isnan(v))
        return 0;
    // For example, 3.7 gives 3 and -2.9 gives -2.
    return qsizetype(std::clamp(std::trunc(v), -1e15, 1e15));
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
    // Two texts never compare as numbers, even when both read as numbers. So '10' is less than '9'
    // as text, while 10 and '9' compare as numbers and 10 is greater.
    if (okA && okB && !(isText(a) && isText(b)))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(ReportFormat::plainText(a), ReportFormat::plainText(b));
}

struct ParseError : std::runtime_error {
    // The QString is kept so compile can report the message unchanged, without a round trip
    // through std::string.
    explicit ParseError(const QString &text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

} // namespace

class ReportExpression::Parser
{
public:
    Parser(ReportExpression &e, const QString &text, ExpressionScope &scope) : m_e(e), m_s(text), m_scope(scope) {}

    int parse()
    {
        const int root = parseOr();
        skipSpace();
        // The whole text must be used up. Anything left after the top level fails, and the message
        // quotes at most 40 characters of it.
        if (m_p < m_s.size())
            fail(QStringLiteral("лишний текст «%1»").arg(m_s.mid(m_p, 40)));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &what) { throw ParseError(what); }

    // One level deeper for the length of a parse function: a text nested
    // deeper than MaxNesting is refused before it can use up the stack.
    class Nesting
    {
    public:
        explicit Nesting(Parser &parser) : m_parser(parser)
        {
            // Only parseOr and parseUnary open a level. So every pair of parentheses, every
            // function argument and every unary sign costs one level, and "(((1)))" uses four
            // including the top.
            if (++m_parser.m_nesting > MaxNesting)
                m_parser.fail(QStringLiteral("выражение вложено глубже %1 уровней").arg(MaxNesting));
        }
        // The destructor gives the level back even when fail throws out of the parse function.
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

    void skipSpace()
    {
        while (m_p < m_s.size() && m_s[m_p].isSpace())
            ++m_p;
    }
    bool peek(QLatin1String token)
    {
        skipSpace();
        // The match is exact and case-sensitive after spaces are skipped. Near the end of the text
        // the view is shorter than the token, so the match fails.
        return QStringView(m_s).mid(m_p, token.size()) == token;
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
    bool acceptWord(QLatin1String word)
    {
        skipSpace();
        const qsizetype end = m_p + word.size();
        // Words match in any case but must be whole: in "order", the "or" is followed by a letter,
        // so it is not taken as the operator.
        if (QStringView(m_s).mid(m_p, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        if (end < m_s.size() && isIdentChar(m_s[end]))
            return false;
        m_p = end;
        return true;
    }

    int add(Node node)
    {
        // A node's depth is one more than its deepest operand, and a leaf keeps depth 1. Operands
        // are added first, so their depths are already known here. In "-(1+2)" the constants have
        // depth 1, the chain 2 and the negation 3.
        for (int arg : node.args)
            node.depth = std::max(node.depth, m_e.m_nodes[size_t(arg)].depth + 1);
        m_e.m_nodes.push_back(std::move(node));
        return int(m_e.m_nodes.size()) - 1;
    }

    // A run of operators of one precedence, "a + b - c", as one node whose
    // operands are evaluated in a loop: long runs cost no stack.
    template <typename Operand, typename NextOperator> int chain(Operand operand, NextOperator nextOperator)
    {
        Node n;
        n.kind = Chain;
        n.args.push_back(operand());
        Operator op;
        while (nextOperator(op)) {
            n.ops.push_back(op);
            n.args.push_back(operand());
        }
        // A single operand with no operator is returned as it is, with no Chain node around it.
        return n.ops.empty() ? n.args.front() : add(std::move(n));
    }

    int parseOr()
    {
        // The levels below this one are reached only through it, so counting here covers each
        // parenthesised or argument expression once.
        Nesting nesting(*this);
        return chain([this] { return parseAnd(); },
                     [this](Operator &op) { return acceptWord(QLatin1String("or")) && (op = Or, true); });
    }
    int parseAnd()
    {
        return chain([this] { return parseComparison(); },
                     [this](Operator &op) { return acceptWord(QLatin1String("and")) && (op = And, true); });
    }
    int parseComparison()
    {
        return chain([this] { return parseAdditive(); },
                     [this](Operator &op) {
                         skipSpace();
                         // "<" opening a reference is not an operator.
                         if (peek(QLatin1String("<")) && referenceEnd() > 0)
                             return false;
                         // Two-character operators are tried before the one-character operators
                         // they begin with, so "<=" is not read as "<" followed by "=".
                         static const std::pair<const char *, Operator> operators[] = {
                             {"<>", NotEqual}, {"<=", LessEqual}, {">=", GreaterEqual},
                             {"=", Equal},     {"<", Less},       {">", Greater}};
                         for (const auto &[token, candidate] : operators)
                             if (accept(QLatin1String(token))) {
                                 op = candidate;
                                 return true;
                             }
                         return false;
                     });
    }
    int parseAdditive()
    {
        return chain([this] { return parseMultiplicative(); },
                     [this](Operator &op) {
                         if (accept(QLatin1String("+")))
                             op = Add;
                         else if (accept(QLatin1String("-")))
                             op = Subtract;
                         else
                             return false;
                         return true;
                     });
    }
    int parseMultiplicative()
    {
        return chain([this] { return parseUnary(); },
                     [this](Operator &op) {
                         if (accept(QLatin1String("*")))
                             op = Multiply;
                         else if (accept(QLatin1String("/")))
                             op = Divide;
                         else if (acceptWord(QLatin1String("div")))
                             op = IntDivide;
                         else if (acceptWord(QLatin1String("mod")))
                             op = Modulo;
                         else
                             return false;
                         return true;
                     });
    }
    int parseUnary()
    {
        NodeKind kind;
        // Unary signs stack by recursion, as in "- - x" or "not not x", and each costs one nesting
        // level. The sign takes only the next unary or primary, so "-a * b" is (-a) * b and "not a
        // = b" is (not a) = b.
        if (accept(QLatin1String("-")))
            kind = Negate;
        else if (acceptWord(QLatin1String("not")))
            kind = Not;
        else
            return parsePrimary();
        Nesting nesting(*this);
        Node n;
        n.kind = kind;
        n.args = {parseUnary()};
        return add(std::move(n));
    }

    // With the cursor on "<": the position after the matching ">" when a field or
    // variable reference follows, else 0.
    qsizetype referenceEnd() const
    {
        // At <Data."Sum"> the result is the position just past the closing '>'. At "< 5" it is 0,
        // because a space follows the "<". Quoted parts may hold any character, including '>'.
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
            // Any other character, or reaching the end without a '>', means this "<" is the
            // comparison operator.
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
        // A quoted name may hold spaces and dots. An unquoted one must be a plain identifier.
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
        Node n;
        // Data.Field binds a field. A bare name binds a variable and fails when the scope does not
        // know it.
        if (accept(QLatin1String("."))) {
            const QString field = fieldName();
            QString error;
            n.kind = Field;
            n.slot = m_scope.bindField(first, field, &error);
            if (n.slot < 0)
                fail(error);
            return add(std::move(n));
        }
        n.kind = Variable;
        n.slot = m_scope.bindVariable(first);
        if (n.slot < 0)
            fail(QStringLiteral("неизвестная переменная «%1»").arg(first));
        // The flag tells the engine that the value needs the total page count.
        if (first.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0 ||
            first.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
            m_e.m_usesTotalPages = true;
        // Each slot is listed once, however often the expression reads it.
        if (std::find(m_e.m_variables.begin(), m_e.m_variables.end(), n.slot) == m_e.m_variables.end())
            m_e.m_variables.push_back(n.slot);
        return add(std::move(n));
    }

    int parsePrimary()
    {
        skipSpace();
        if (m_p >= m_s.size())
            fail(QStringLiteral("неожиданный конец выражения"));
        const QChar c = m_s[m_p];
        // Parentheses restart at the lowest precedence and return the inner node itself, so they
        // add no node of their own.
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
                    // A doubled quote inside the literal stands for one quote: 'it''s' gives it's.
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
            // The reference is checked up to its '>' before anything is consumed. Then the name,
            // an optional .field and the closing '>' are read as in the bare form.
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
        // True and False, in any case, are boolean constants and never reach the variable lookup.
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            Node n;
            n.value = name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            return add(std::move(n));
        }
        // A name followed by "(" is a function, matched in upper case, so sum( and Sum( are the
        // same call.
        if (peek(QLatin1String("(")))
            return functionCall(name.toUpper());
        return reference(name);
    }

    int functionCall(const QString &name)
    {
        expect(QLatin1String("("));
        static const QStringList aggregates{QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
                                            QStringLiteral("MAX"), QStringLiteral("COUNT")};
        // The position in this list is cast to Aggregate::Function, so the list order must stay
        // that of the enum: SUM is 0 and COUNT is 4.
        const qsizetype aggregate = aggregates.indexOf(name);
        if (aggregate >= 0) {
            Aggregate a;
            a.function = Aggregate::Function(aggregate);
            // COUNT takes no expression, only the band name and the optional flags.
            if (a.function != Aggregate::Count) {
                a.argument = parseOr();
                expect(QLatin1String(","));
            }
            a.band = identifier();
            if (accept(QLatin1String(",")))
                a.flags = int(wholeNumber(ReportFormat::toNumber(m_e.m_nodes[size_t(parsePrimary())].value)));
            expect(QLatin1String(")"));
            m_e.m_aggregates.push_back(a);
            Node n;
            n.kind = AggregateRef;
            n.slot = int(m_e.m_aggregates.size()) - 1;
            // The summed expression is not among the node's args, so evaluating the root never
            // reaches it; the value comes from the scope. Its depth is added here by hand so
            // depth() still counts it.
            if (a.argument >= 0)
                n.depth = m_e.m_nodes[size_t(a.argument)].depth + 1;
            return add(std::move(n));
        }
        static const QHash<QString, int> arity{
            {QStringLiteral("IIF"), 3},       {QStringLiteral("FORMATFLOAT"), 2}, {QStringLiteral("FORMATDATETIME"), 2},
            {QStringLiteral("DATETOSTR"), 1}, {QStringLiteral("TIMETOSTR"), 1},   {QStringLiteral("ABS"), 1},
            {QStringLiteral("ROUND"), 1},     {QStringLiteral("TRUNC"), 1},       {QStringLiteral("UPPERCASE"), 1},
            {QStringLiteral("LOWERCASE"), 1}, {QStringLiteral("TRIM"), 1},        {QStringLiteral("LENGTH"), 1},
            {QStringLiteral("COPY"), 3},      {QStringLiteral("INTTOSTR"), 1},    {QStringLiteral("FLOATTOSTR"), 1},
        };
        // Unknown names and wrong argument counts fail at compile time. No function takes zero
        // arguments, so empty parentheses always fail the count check.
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
    int m_nesting = 0;
};

bool ReportExpression::isTrue(const QVariant &value)
{
    return truth(value);
}

bool ReportExpression::compile(const QString &text, ExpressionScope &scope, QString *error)
{
    // All state from an earlier compile is dropped first, so the same object can be compiled
    // again.
    m_nodes.clear();
    m_aggregates.clear();
    m_variables.clear();
    m_usesTotalPages = false;
    m_depth = 0;
    try {
        Parser parser(*this, text, scope);
        m_root = parser.parse();
        m_depth = m_nodes[size_t(m_root)].depth;
        return true;
    } catch (const ParseError &e) {
        if (error)
            *error = QStringLiteral("[%1]: %2")
                         .arg(text.size() > 80 ? text.left(80) + QStringLiteral("…") : text, e.message);
        // With m_root at -1, evaluate returns an empty value.
        m_root = -1;
        return false;
    }
}

QVariant ReportExpression::evaluateNode(int index, const ExpressionScope &scope) const
{
    // An index of -1 means no node, and evaluating it gives an empty QVariant.
    if (index < 0)
        return {};
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Constant:
        return n.value;
    case Field:
        return scope.fieldValue(n.slot);
    case Variable:
        return scope.variable(n.slot);
    case AggregateRef:
        // n.slot picks the aggregate recorded at compile time. That aggregate's own slot, set by
        // the engine, is what the scope looks up.
        return scope.aggregateValue(m_aggregates[size_t(n.slot)].slot);
    case Negate:
        return -ReportFormat::toNumber(evaluateNode(n.args[0], scope));
    case Not:
        return !truth(evaluateNode(n.args[0], scope));
    case Call:
        return call(n, scope);
    case Chain:
        break;
    }
    // Operators apply left to right: "10 - 3 - 2" gives (10 - 3) - 2 = 5.
    QVariant result = evaluateNode(n.args[0], scope);
    for (size_t i = 0; i < n.ops.size(); ++i) {
        const Operator op = n.ops[i];
        // "and" and "or" look at their right side only when it decides.
        if (op == And || op == Or) {
            const bool left = truth(result);
            // The right side is evaluated only for "and" when the left is true, or for "or" when
            // the left is false; otherwise the left decides. The result is always a boolean: "0 or
            // 5" gives true, and "0 and <Data.x>" gives false without reading the field.
            result = (op == And) == left ? truth(evaluateNode(n.args[i + 1], scope)) : left;
            continue;
        }
        result = apply(op, result, evaluateNode(n.args[i + 1], scope));
    }
    return result;
}

QVariant ReportExpression::apply(Operator op, const QVariant &a, const QVariant &b) const
{
    if (op == Add) {
        // Text joins text; beside a number, a text that reads as a number (or is
        // empty) adds up, so 0 + <a> + <b> sums amounts stored as text.
        auto numeric = [](const QVariant &v) {
            bool ok = false;
            ReportFormat::toNumber(v, &ok);
            return ok || v.isNull() || (isText(v) && v.toString().trimmed().isEmpty());
        };
        const bool bothText = (isText(a) || a.isNull()) && (isText(b) || b.isNull());
        // 'a' + 'b' gives "ab", and '1' + '2' gives "12" because both are text. In 0 + '1' + '2',
        // the 0 makes each step numeric, giving 1 and then 3.
        if (bothText || !numeric(a) || !numeric(b)) {
            QString joined = ReportFormat::plainText(a) + ReportFormat::plainText(b);
            if (joined.size() > MaxTextLength)
                joined.truncate(MaxTextLength);
            return joined;
        }
        return ReportFormat::toNumber(a) + ReportFormat::toNumber(b);
    }
    const double x = ReportFormat::toNumber(a), y = ReportFormat::toNumber(b);
    switch (op) {
    case Subtract:
        return x - y;
    case Multiply:
        return x * y;
    case Divide:
        // Division by zero of any kind gives an empty value, not infinity or NaN.
        return y == 0 ? QVariant() : QVariant(x / y);
    case IntDivide:
        return y == 0 ? QVariant() : QVariant(std::trunc(x / y));
    case Modulo:
        // Both sides are truncated first, so 7.9 mod 2.5 is fmod(7, 2) = 1.
        return y == 0 ? QVariant() : QVariant(std::fmod(std::trunc(x), std::trunc(y)));
    default:
        break;
    }
    // Only comparison operators reach this point, and the default case is GreaterEqual.
    const int c = compare(a, b);
    switch (op) {
    case Equal:
        return c == 0;
    case NotEqual:
        return c != 0;
    case Less:
        return c < 0;
    case Greater:
        return c > 0;
    case LessEqual:
        return c <= 0;
    default:
        return c >= 0;
    }
}

QVariant ReportExpression::call(const Node &n, const ExpressionScope &scope) const
{
    auto arg = [&](int i) { return evaluateNode(n.args[size_t(i)], scope); };
    const QString &f = n.name;
    if (f == QLatin1String("IIF"))
        return truth(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("FORMATFLOAT"))
        return ReportFormat::formatFloat(arg(0).toString(), ReportFormat::toNumber(arg(1)));
    if (f == QLatin1String("FORMATDATETIME"))
        return ReportFormat::formatDateTime(arg(0).toString(), asDateTime(arg(1)));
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
    // LENGTH returns a double, like every other number an expression makes.
    if (f == QLatin1String("LENGTH"))
        return double(ReportFormat::plainText(arg(0)).size());
    if (f == QLatin1String("COPY"))
        return ReportFormat::plainText(arg(0)).mid(wholeNumber(ReportFormat::toNumber(arg(1))) - 1,
                                                   wholeNumber(ReportFormat::toNumber(arg(2))));
    // INTTOSTR, FLOATTOSTR
    return ReportFormat::plainText(arg(0));
}
