#pragma once

#include <QSet>
#include <QString>

// The codes the register's goods table holds, as the write looks them up to tell
// a changed goods from a new one: every code in double quotes, and a code counts
// as already on the register when the quoted code is found in that list as a
// regular expression (so a point in a typed code stands for any character).
class CodeList
{
public:
    // Every "Code" of a goods answer, in the answer's order.
    static CodeList fromAnswer(const QString &goodsAnswer);

    void add(const QString &code);
    bool contains(const QString &code) const;
    const QString &text() const { return m_text; }

private:
    QString m_text = QStringLiteral("\"");
    QSet<QString> m_plain;      // the listed codes, for the quick exact look-up
    bool m_quotedCodes = false; // some listed code holds a quote itself
};
