#include "goods/GoodsCsv.h"

#include "goods/GoodsGrid.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace GoodsCsv {
namespace {

void appendField(QString &out, const QString &field)
{
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"'))) {
        out += field;
        return;
    }
    out += QLatin1Char('"');
    for (QChar c : field) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QStringList splitLine(QStringView line)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    qsizetype i = 0;
    while (true) {
        QString field;
        if (i < line.size() && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < line.size()) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        // Plain field, or whatever follows a closing quote, up to the separator.
        const qsizetype sep = line.indexOf(QLatin1Char(';'), i);
        const qsizetype end = sep < 0 ? line.size() : sep;
        field += line.mid(i, end - i);
        fields.append(field);
        if (sep < 0)
            break;
        i = sep + 1;
    }
    return fields;
}

} // namespace

QByteArray encode(const GoodsGrid &grid)
{
    QString text;
    text.reserve(qsizetype(grid.rows()) * grid.columns() * 8);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            if (c > 0)
                text += QLatin1Char(';');
            appendField(text, grid.cell(c, r));
        }
        text += QStringLiteral("\r\n");
    }
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

QList<QStringList> decode(const QByteArray &bytes)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom); // drops the mark itself
        text = decoder.decode(bytes);
    } else {
        QStringDecoder decoder("windows-1251");
        text = decoder.decode(bytes);
    }
    QList<QStringList> lines;
    qsizetype start = 0;
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(splitLine(view.mid(start, i - start)));
        if (c == QLatin1Char('\r') && i + 1 < view.size() && view[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < view.size())
        lines.append(splitLine(view.mid(start)));
    return lines;
}

void load(GoodsGrid &grid, const QList<QStringList> &lines)
{
    grid.setRows(std::max<int>(int(lines.size()), 1));
    int widest = 0;
    for (const QStringList &fields : lines)
        widest = std::max<int>(widest, int(fields.size()));
    if (widest > grid.columns())
        grid.setColumns(widest);
    for (int k = 0; k < lines.size(); ++k)
        grid.setRowTexts(k, lines[k]);
}

bool save(const GoodsGrid &grid, const QString &path, QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = encode(grid);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool read(const QString &path, QList<QStringList> &lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    lines = decode(file.readAll());
    return true;
}

} // namespace GoodsCsv
