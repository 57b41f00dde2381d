#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// A JSON reader that keeps each value's literal text: the register writes
// numbers such as "12.50" and the program must store and show them as written.
// Objects keep their keys in the order they came.
class JsonValue {
public:
    enum Type { Undefined, Null, Bool, Number, String, Array, Object };

    JsonValue() = default;

    // Parses a whole document. On failure returns an Undefined value and sets
    // *error to a short description with the character offset.
    static JsonValue parse(const QString &text, QString *error = nullptr);

    Type type() const { return m_node ? m_node->type : Undefined; }
    bool isDefined() const { return type() != Undefined; }
    bool isObject() const { return type() == Object; }
    bool isArray() const { return type() == Array; }
    bool isString() const { return type() == String; }
    bool isNumber() const { return type() == Number; }

    // The plain text: a string unescaped, a number or literal as written, an
    // object or array as its JSON text; empty for Undefined.
    QString value() const;
    // The JSON text exactly as it stands in the document (strings with quotes).
    QString jsonText() const;

    // Arrays and objects: number of elements or members.
    qsizetype size() const;
    JsonValue at(qsizetype index) const;
    // Objects: the member of that key (first match), or Undefined.
    JsonValue operator[](const QString &key) const;
    bool contains(const QString &key) const { return (*this)[key].isDefined(); }
    QString keyAt(qsizetype index) const;

private:
    struct Node {
        Type type = Undefined;
        qsizetype begin = 0, end = 0; // literal slice of the source
        QString text;                 // unescaped string value
        QList<QPair<QString, std::shared_ptr<Node>>> children;
    };
    class Parser;

    JsonValue(std::shared_ptr<const QString> source, std::shared_ptr<Node> node)
        : m_source(std::move(source)), m_node(std::move(node)) {}

    std::shared_ptr<const QString> m_source;
    std::shared_ptr<Node> m_node;
};
