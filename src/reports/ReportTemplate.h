#pragma once

#include "reports/ReportPage.h"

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

struct TemplateObject {
    enum Kind { Memo, Line, Shape };
    enum ShapeKind { Rectangle, RoundRectangle, Ellipse };
    Kind kind = Memo;
    QString name;
    QRectF rect; // relative to the band
    QString text;
    QString dataSet; // with dataField: the field's value replaces the text
    QString dataField;
    bool parentFont = true;
    ReportItemStyle style;
    TemplateFormat format;
    ShapeKind shape = Rectangle;
};

struct TemplateBand {
    enum Kind {
        ReportTitle, PageHeader, PageFooter, Header, Footer, MasterData, DetailData,
        GroupHeader, GroupFooter, ReportSummary, Child
    };
    Kind kind = MasterData;
    QString name;
    double top = 0;
    double height = 0;
    QString dataSet; // data bands
    int rowCount = 0;
    QString condition; // group headers
    bool startNewPage = false;
    bool keepTogether = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool reprintOnNewPage = false;
    QString child; // name of the child band printed after this one
    bool parentFont = true;
    ReportFont font;
    std::vector<TemplateObject> objects;
};

struct TemplatePage {
    QString name;
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10};
    ReportFont font;
    std::vector<TemplateBand> bands;
};

struct ReportTemplate {
    std::vector<TemplatePage> pages;
    QStringList dataSetNames;         // <Datasets>, or none in older files
    QMap<QString, QString> variables; // name -> expression text
    QStringList skipped;              // what the file holds outside what we read
    QString sourcePath;               // the file it was read from; empty for one made in memory

    // The data set names the template refers to anywhere.
    QStringList usedDataSets(const QStringList &known) const;
};
