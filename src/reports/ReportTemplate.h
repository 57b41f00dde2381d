#pragma once

#include "reports/ReportPage.h"
#include "reports/SkippedFeatures.h"

#include <QMap>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// A report template as read from a file: pages of bands holding text, line and
// shape objects. Positions and sizes are pixels at 96 dpi, paper in millimetres.

struct TemplateFormat {
    enum Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Text;
    QString pattern;          // "%2.2n", "#,##0.00", "dd.mm.yyyy", "Нет,Да"
    QString decimalSeparator; // empty: the program's own
};

// A memo's look while its condition holds ("Highlight"): what it applies
// replaces the memo's own font, fill or frame, or hides the memo.
struct TemplateHighlight {
    QString condition; // an expression; "Value" is the memo's value
    bool applyFont = true;
    ReportFont font;
    bool applyFill = true;
    QColor fill; // invalid: no fill
    bool applyFrame = false;
    int frameSides = 0;
    bool visible = true;
};

struct TemplateObject {
    enum Kind { Memo, Line, Shape, Picture };
    enum ShapeKind { Rectangle, RoundRectangle, Ellipse };
    // How a memo's height follows its text: not at all, to the text's height,
    // or to the height of its band once the band has grown.
    enum Stretch { DontStretch, ActualHeight, MaxHeight };
    Kind kind = Memo;
    QString name;
    QRectF rect; // relative to the band
    QString text;
    QString dataSet; // with dataField: the field's value replaces the text
    QString dataField;
    bool parentFont = true;
    bool visible = true;
    Stretch stretch = DontStretch;
    bool autoWidth = false;        // as wide as its text
    bool suppressRepeated = false; // blank where it would repeat the text printed above it
    std::vector<TemplateHighlight> highlights;
    ReportItemStyle style; // a picture's image is style.picture
    TemplateFormat format;
    ShapeKind shape = Rectangle;
};

struct TemplateBand {
    enum Kind {
        ReportTitle,
        PageHeader,
        PageFooter,
        Header,
        Footer,
        MasterData,
        DetailData,
        SubdetailData,
        GroupHeader,
        GroupFooter,
        ReportSummary,
        Child
    };
    Kind kind = MasterData;
    QString name;
    double top = 0;
    double height = 0;
    QString dataSet; // data bands
    int rowCount = 0;
    QString filter;                  // data bands: an expression a row must meet to print
    bool printIfDetailEmpty = false; // data bands: print a row whose detail bands have no rows
    QString condition;               // group headers
    bool visible = true;
    bool stretched = false; // grows to the tallest stretching memo it holds
    bool startNewPage = false;
    bool keepTogether = false; // group headers: the whole group on one page where it fits
    bool keepWithData = true;  // headers: never the last thing on a page, apart from their first row
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool reprintOnNewPage = false;
    QString child; // name of the child band printed after this one
    bool printChildIfInvisible = false;
    bool parentFont = true;
    ReportFont font;
    std::vector<TemplateObject> objects;
};

struct TemplatePage {
    QString name;
    bool visible = true;
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    ReportFont font;
    std::vector<TemplateBand> bands;
};

struct ReportTemplate {
    std::vector<TemplatePage> pages;
    QStringList dataSetNames;         // <Datasets>, or none in older files
    QMap<QString, QString> variables; // name -> expression text
    SkippedFeatures skipped;          // what the file holds outside what we read
    std::vector<QImage> pictures;     // embedded pictures, by ReportItemStyle::picture
    QString sourcePath;               // the file it was read from; empty for one made in memory

    // The data set names the template refers to anywhere.
    QStringList usedDataSets(const QStringList &known) const;
};
