#pragma once

#include <QString>
#include <memory>
#include <vector>

// A JSON reader that keeps each value's literal text: the register writes
// numbers such as "12.50" and the program must store and show them as written.
// Objects keep their keys in the order they came.
//
// The document is read in one pass into one flat table of values (no object
// per value); a value is a handle into that table, and texts are cut from the
// source only when asked for.
class JsonValue {
public:
    enum Type { Undefined, Null, Bool, Number, String, Array, Object };

    JsonValue() = default;

    // Parses a whole document. On failure returns an Undefined value and sets
    // *error to a short description with the character offset.
    static JsonValue parse(const QString &text, QString *error = nullptr);

    Type type() const { return m_document ? Type(node().type) : Undefined; }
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
    qsizetype size() const { return m_document ? node().childCount : 0; }
    JsonValue at(qsizetype index) const;
    // Objects: the member of that key (first match), or Undefined.
    JsonValue operator[](const QString &key) const;
    bool contains(const QString &key) const { return (*this)[key].isDefined(); }
    QString keyAt(qsizetype index) const;

private:
    // Offsets into the source, which parse() keeps below 2^31 characters.
    struct Node {
        qint32 begin = 0, end = 0;       // the literal slice
        qint32 keyBegin = 0, keyEnd = 0; // a member's key, inside its quotes
        qint32 firstChild = 0, childCount = 0; // into Document::children
        quint8 type = Undefined;
        bool escaped = false;    // a string holding backslashes
        bool keyEscaped = false; // a key holding backslashes
    };
    struct Document {
        QString source;
        std::vector<Node> nodes;
        std::vector<qint32> children; // the elements of each array or object, in order
    };
    class Parser;

    JsonValue(std::shared_ptr<const Document> document, qint32 index) : m_document(std::move(document)), m_index(index) {}
    const Node &node() const { return m_document->nodes[size_t(m_index)]; }
    JsonValue child(qsizetype index) const;

    std::shared_ptr<const Document> m_document;
    qint32 m_index = 0;
};
