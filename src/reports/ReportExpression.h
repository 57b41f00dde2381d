#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// What an expression sees: fields, variables and aggregate values. The engine
// implements it; binding happens once when the expression is compiled.
class ExpressionScope {
public:
    virtual ~ExpressionScope() = default;
    // Compile time: a slot for the field, or -1 with *error set.
    virtual int bindField(const QString &dataSet, const QString &field, QString *error) = 0;
    virtual bool hasVariable(const QString &name) const = 0;
    // Run time.
    virtual QVariant fieldValue(int slot) const = 0;
    virtual QVariant variable(const QString &name) const = 0;
    virtual QVariant aggregateValue(int slot) const = 0;
};

// One expression of a template, "[...]" without the brackets: fields written
// <Data."field"> or Data."field", variables, numbers, 'text', + - * / div mod,
// comparisons, and/or/not, IIF and a few functions, and the aggregates
// SUM/AVG/MIN/MAX(expr, Band[, flags]) and COUNT(Band[, flags]).
class ReportExpression {
public:
    struct Aggregate {
        enum Function { Sum, Avg, Min, Max, Count };
        Function function = Sum;
        int argument = -1; // node of the summed expression; -1 for COUNT
        QString band;
        int flags = 0;
        int slot = -1;     // assigned by the engine
    };

    // False with *error set when the text is not a valid expression or names
    // something the scope does not know.
    bool compile(const QString &text, ExpressionScope &scope, QString *error);
    QVariant evaluate(const ExpressionScope &scope) const { return evaluateNode(m_root, scope); }
    QVariant evaluateNode(int node, const ExpressionScope &scope) const;

    std::vector<Aggregate> &aggregates() { return m_aggregates; }
    const std::vector<Aggregate> &aggregates() const { return m_aggregates; }
    // True when the value depends on the total page count (known only after layout).
    bool usesTotalPages() const { return m_usesTotalPages; }

    enum NodeKind { Constant, Field, Variable, Negate, Not, Binary, Call, AggregateRef };
    struct Node {
        NodeKind kind = Constant;
        QVariant value;   // constants
        QString name;     // variables, functions, binary operators
        int slot = -1;    // fields; index into m_aggregates for aggregates
        std::vector<int> args;
    };

private:
    class Parser;
    QVariant call(const Node &node, const ExpressionScope &scope) const;

    std::vector<Node> m_nodes;
    std::vector<Aggregate> m_aggregates;
    int m_root = -1;
    bool m_usesTotalPages = false;
};
