#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// What an expression sees: fields, variables and aggregate values. The engine
// implements it; binding happens once when the expression is compiled.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    // Compile time: a slot for the field, or -1 with *error set.
    virtual int bindField(const QString &dataSet, const QString &field, QString *error) = 0;
    // Compile time: a slot for the variable (names compare without regard to
    // case), or -1 when there is no such variable.
    virtual int bindVariable(const QString &name) = 0;
    // Run time.
    virtual QVariant fieldValue(int slot) const = 0;
    virtual QVariant variable(int slot) const = 0;
    virtual QVariant aggregateValue(int slot) const = 0;
};

// One expression of a template, "[...]" without the brackets: fields written
// <Data."field"> or Data."field", variables, numbers, 'text', + - * / div mod,
// comparisons, and/or/not, IIF and a few functions, and the aggregates
// SUM/AVG/MIN/MAX(expr, Band[, flags]) and COUNT(Band[, flags]).
//
// A template is outside input: parsing and evaluating never go deeper than
// MaxNesting levels of the machine stack (runs of one operator, such as a sum
// of many terms, are one level), and no text grows past MaxTextLength.
class ReportExpression
{
public:
    static constexpr int MaxNesting = 64;
    static constexpr qsizetype MaxTextLength = 100000;

    struct Aggregate {
        enum Function { Sum, Avg, Min, Max, Count };
        Function function = Sum;
        int argument = -1; // node of the summed expression; -1 for COUNT
        QString band;
        int flags = 0;
        int slot = -1; // assigned by the engine
    };

    // False with *error set when the text is not a valid expression or names
    // something the scope does not know.
    bool compile(const QString &text, ExpressionScope &scope, QString *error);
    QVariant evaluate(const ExpressionScope &scope) const { return evaluateNode(m_root, scope); }
    QVariant evaluateNode(int node, const ExpressionScope &scope) const;

    // The truth of a value as conditions read it: True, "True", or a number other than 0.
    static bool isTrue(const QVariant &value);

    std::vector<Aggregate> &aggregates() { return m_aggregates; }
    const std::vector<Aggregate> &aggregates() const { return m_aggregates; }
    // True when the value depends on the total page count (known only after layout).
    bool usesTotalPages() const { return m_usesTotalPages; }
    // The variable slots the expression reads, each once.
    const std::vector<int> &variables() const { return m_variables; }
    // How many evaluation calls deep the expression goes, variables not counted.
    int depth() const { return m_depth; }

    enum NodeKind { Constant, Field, Variable, Negate, Not, Chain, Call, AggregateRef };
    enum Operator {
        Or,
        And,
        Equal,
        NotEqual,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        Add,
        Subtract,
        Multiply,
        Divide,
        IntDivide,
        Modulo
    };
    struct Node {
        NodeKind kind = Constant;
        QVariant value; // constants
        QString name;   // functions
        int slot = -1;  // fields, variables; index into m_aggregates for aggregates
        int depth = 1;  // of the subtree
        // Operands; a chain applies ops[i] to its result so far and args[i + 1].
        std::vector<int> args;
        std::vector<Operator> ops;
    };

private:
    class Parser;
    QVariant call(const Node &node, const ExpressionScope &scope) const;
    QVariant apply(Operator op, const QVariant &a, const QVariant &b) const;

    std::vector<Node> m_nodes;
    std::vector<Aggregate> m_aggregates;
    std::vector<int> m_variables;
    int m_root = -1;
    int m_depth = 0;
    bool m_usesTotalPages = false;
};
