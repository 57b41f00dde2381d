#pragma once

#include "reports/ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

// A template as the XML elements of its file, for editing: the designer changes
// attributes and adds or removes elements, and everything else of the file
// (attributes and elements the engine does not read) is written back untouched.
class TemplateDocument {
public:
    struct Element {
        QString name;
        QList<std::pair<QString, QString>> attributes; // in file order
        std::vector<Element> children;

        QString attribute(const QString &key, const QString &fallback = {}) const;
        void setAttribute(const QString &key, const QString &value);
        void removeAttribute(const QString &key);
    };

    // False with *error set when the bytes are not a readable template.
    bool load(const QByteArray &bytes, QString *error);
    bool loadFile(const QString &path, QString *error);
    // A document holding a template that exists only in memory (the built-in layout).
    static TemplateDocument fromTemplate(const ReportTemplate &tpl);

    // UTF-8 with "." as decimal separator, as the program writes its templates.
    QByteArray toXml() const;
    // False with *error set when the file cannot be written; an existing file is
    // then left as it was.
    bool save(const QString &path, QString *error) const;
    // The template the engine reads from this document.
    bool toTemplate(ReportTemplate &tpl, QString *error) const;

    // The report pages, their bands and the bands' objects, in the order the
    // template reader gives them (unknown elements are not counted).
    int pageCount() const;
    Element &page(int page);
    std::vector<Element *> bands(int page);
    std::vector<Element *> objects(Element &band);

    // A new memo at (left, top) of the band; returns it.
    Element &addMemo(Element &band, const QRectF &rect, const QString &text);
    // A new band of the given element name ("TfrxMasterData"...) below the others.
    Element &addBand(int page, const QString &elementName, double height);
    // Removes a band or an object of the page (and whatever the band held).
    void remove(int page, const Element *element);
    // A name not yet used in the document: prefix and the next free number.
    QString freeName(const QString &prefix) const;

    static bool isBand(const QString &elementName);
    static bool isObject(const QString &elementName);
    // Numbers as the program writes them: "." and no needless decimals.
    static QString number(double value);
    // A number attribute as files write it, with "." or ",".
    static double number(const QString &text, double fallback = 0);

private:
    Element m_root;
};
