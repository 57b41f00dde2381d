#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the text back out of an RTF document, section by section, keeping page
// header and footer text apart. Only as much RTF as the tests need.
struct RtfSection {
    QString body, header, footer;
};

inline QList<RtfSection> rtfSections(const QByteArray &rtf)
{
    enum Target { Body, Header, Footer, Skip };
    QList<RtfSection> sections(1);
    QList<Target> stack{Body};
    bool starred = false;
    auto append = [&](const QString &text) {
        switch (stack.last()) {
        case Body: sections.last().body += text; break;
        case Header: sections.last().header += text; break;
        case Footer: sections.last().footer += text; break;
        case Skip: break;
        }
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            stack << stack.last();
        } else if (c == '}') {
            stack.removeLast();
            if (stack.isEmpty())
                break;
        } else if (c == '\\') {
            const char next = i + 1 < rtf.size() ? rtf[i + 1] : 0;
            if (next == '\\' || next == '{' || next == '}') {
                append(QString(QLatin1Char(next)));
                ++i;
                continue;
            }
            if (next == '*') {
                starred = true;
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < rtf.size() && rtf[k] == '-')
                ++k;
            while (k < rtf.size() && std::isdigit(uchar(rtf[k])))
                ++k;
            const int number = rtf.mid(j, k - j).toInt();
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            i = k - 1;
            // Optional destinations are skipped, except the drawing objects that hold text boxes.
            if (starred && word != "shpinst")
                stack.last() = Skip;
            starred = false;
            if (word == "u") {
                append(QString(QChar(char16_t(quint16(qint16(number))))));
                ++i; // the replacement character for readers without Unicode
            } else if (word == "par" || word == "line") {
                append(QStringLiteral("\n"));
            } else if (word == "tab") {
                append(QStringLiteral("\t"));
            } else if (word == "sect") {
                sections.append(RtfSection());
            } else if (word == "header") {
                stack.last() = stack.last() == Skip ? Skip : Header;
            } else if (word == "footer") {
                stack.last() = stack.last() == Skip ? Skip : Footer;
            } else if (word == "fonttbl" || word == "colortbl" || word == "info" || word == "sp") {
                stack.last() = Skip;
            }
        } else if (c != '\r' && c != '\n') {
            append(QString(QLatin1Char(c)));
        }
    }
    return sections;
}
