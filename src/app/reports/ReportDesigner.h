#pragma once

#include "reports/ReportPage.h"
#include "reports/TemplateDocument.h"

#include <QDialog>
#include <functional>

class DesignCanvas;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class UserPrompts;

// The template designer: the bands and objects of the report's template as a
// tree and on a page, objects moved and resized with the mouse, the properties of
// the selected object or band edited beside them, memos and bands added and
// removed, a preview, and saving as a template file. Editing works on the file's
// own elements, so whatever the designer does not touch is saved as it was.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Prepares a template for the preview; false with *error set on failure.
    using PreviewFunction = std::function<bool(const ReportTemplate &, PreparedReport &, QString *error)>;

    // Its save dialog offers `fileName` in `folder`.
    ReportDesigner(TemplateDocument document, UserPrompts &prompts, PreviewFunction preview, const QString &fileName,
                   const QString &folder = QString(), QWidget *parent = nullptr);

    const TemplateDocument &document() const { return m_document; }
    DesignCanvas *canvas() const { return m_canvas; }

    // The element behind the current selection, or none.
    TemplateDocument::Element *selectedBand();
    TemplateDocument::Element *selectedObject();
    void select(int band, int object);

    // The buttons' work.
    void applyProperties();
    void addMemo();
    void addBand();
    void removeSelected();
    void showPreview();
    bool save();

private:
    QHBoxLayout *buildButtons();
    QWidget *buildObjectPage();
    QWidget *buildBandPage();
    void refresh(); // the tree and the canvas from the document
    void showProperties();
    void moveObject(int band, int object, const QRectF &rect);
    // Reads the document into m_template; tells the user when it cannot.
    bool readTemplate();

    TemplateDocument m_document;
    ReportTemplate m_template;
    UserPrompts &m_prompts;
    PreviewFunction m_preview;
    QString m_fileName;
    const QString m_folder;
    int m_page = 0;
    int m_band = -1;
    int m_object = -1;

    QTreeWidget *m_tree;
    DesignCanvas *m_canvas;
    QStackedWidget *m_properties;
    // Object properties.
    QPlainTextEdit *m_text;
    QLineEdit *m_fontName;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox *m_frameLeft, *m_frameRight, *m_frameTop, *m_frameBottom;
    QDoubleSpinBox *m_frameWidth;
    QComboBox *m_formatKind;
    QLineEdit *m_formatString;
    // Band properties.
    QComboBox *m_dataSet;
    QLineEdit *m_condition;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_newBandKind;
};
