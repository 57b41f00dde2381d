/*
 * rtfSections makes one pass over the bytes with a stack that holds, for each open group, where
 * its text goes: body, header, footer or nowhere. Text and finished table rows go to the RtfPart
 * for that target in the current section. Each \sect starts the next RtfSection. A last pass fills
 * every header or footer that a section left unwritten from the section before it. RtfPart and
 * RtfSection only hold the results.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Reads an RTF document back by its control words, section by section, keeping
// page header and footer apart: the text (cells and paragraphs end with a line
// break) and the table rows with the texts of their cells. Only as much RTF as
// the tests need.
struct RtfPart {
    bool written = false; // a section's header or footer may be left out to repeat the one before
    QString text;
    QList<QStringList> rows;
};

struct RtfSection {
    RtfPart body, header, footer;
};

inline QList<RtfSection> rtfSections(const QByteArray &rtf)
{
    enum Target { Body, Header, Footer, Skip };
    // Reading starts with one section and a Body target, so text that comes before any \sect or
    // header group lands in the first body.
    QList<RtfSection> sections(1);
    QList<Target> stack{Body};
    QString cell;
    QStringList row;
    bool starred = false;
    QStringDecoder cp1251("windows-1251");
    // Returns null for Skip, so append and row ends drop everything inside a skipped group.
    auto part = [&]() -> RtfPart * {
        switch (stack.last()) {
        case Body:
            return &sections.last().body;
        case Header:
            return &sections.last().header;
        case Footer:
            return &sections.last().footer;
        case Skip:
            break;
        }
        return nullptr;
    };
    // Text goes both to the part and to cell, which collects the text of the table cell being
    // read.
    auto append = [&](const QString &text) {
        if (RtfPart *p = part()) {
            p->text += text;
            cell += text;
        }
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // A new group starts with its parent's target, so text in nested formatting groups
            // stays where the parent sends it.
            stack << stack.last();
        } else if (c == '}') {
            stack.removeLast();
            // Closing the outermost group ends reading, and any later bytes are ignored.
            if (stack.isEmpty())
                break;
        } else if (c == '\\') {
            const char next = i + 1 < rtf.size() ? rtf[i + 1] : 0;
            if (next == '\\' || next == '{' || next == '}') {
                append(QString(QLatin1Char(next)));
                ++i;
                continue;
            }
            if (next == '~') { // a no-break space
                append(QString(QChar(0x00A0)));
                ++i;
                continue;
            }
            if (next == '*') {
                starred = true;
                ++i;
                continue;
            }
            if (next == '\'') {
                // Two hex digits after \' form one windows-1251 byte. i += 3 steps over the quote
                // and both digits.
                append(cp1251.decode(QByteArray::fromHex(rtf.mid(i + 2, 2))));
                i += 3;
                continue;
            }
            // A control word is its letters, then an optional signed number, then one space that
            // belongs to the word. For "\fs24 Hi" the word is fs, the number is 24, and the next
            // character read is 'H'.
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
            // The loop's ++i then moves onto k.
            i = k - 1;
            // A starred destination is skipped whole: its group turns to Skip at the first control
            // word after \*.
            if (starred)
                stack.last() = Skip;
            starred = false;
            if (word == "u") {
                append(QString(QChar(char16_t(quint16(qint16(number))))));
                ++i; // the replacement character for readers without Unicode
            } else if (word == "par" || word == "line") {
                append(QStringLiteral("\n"));
            } else if (word == "tab") {
                append(QStringLiteral("\t"));
            } else if (word == "cell") {
                append(QStringLiteral("\n"));
                row << cell.trimmed();
            } else if (word == "row") {
                if (RtfPart *p = part())
                    p->rows << row;
                row.clear();
            } else if (word == "sect") {
                sections.append(RtfSection());
            } else if (word == "header" && stack.last() != Skip) {
                stack.last() = Header;
                sections.last().header.written = true;
            } else if (word == "footer" && stack.last() != Skip) {
                stack.last() = Footer;
                sections.last().footer.written = true;
            } else if (word == "fonttbl" || word == "colortbl" || word == "info") {
                stack.last() = Skip;
            }
            // A cell's text is only what follows the last of these words.
            if (word == "cell" || word == "row" || word == "trowd" || word == "par")
                cell.clear();
        } else if (c != '\r' && c != '\n') {
            append(QString(QLatin1Char(c)));
        }
    }
    // What a section shows where it leaves its header or footer out.
    auto inherit = [](RtfPart &part, const RtfPart &before) {
        if (!part.written) {
            part.text = before.text;
            part.rows = before.rows;
        }
    };
    // Going forward lets the inheritance chain: section 3 without a header takes section 2's,
    // which already holds section 1's if section 2 had none.
    for (qsizetype i = 1; i < sections.size(); ++i) {
        inherit(sections[i].header, sections[i - 1].header);
        inherit(sections[i].footer, sections[i - 1].footer);
    }
    return sections;
}
