/*
 * A modal report template editor built on two views of one template. m_document is the editable
 * element tree that is saved; m_template is a parsed copy that drives the tree, canvas and
 * property pages. Every edit follows the same path: change elements or attributes in m_document,
 * parse again with readTemplate, then call refresh. refresh rebuilds the tree, hands the page to
 * the canvas and fills the properties. The selection is the indices m_page, m_band and m_object,
 * shared by the canvas, the tree and selectedBand/selectedObject, which look elements up by those
 * indices.
 */
#include "app/reports/ReportDesigner.h"

#include "app/reports/DesignCanvas.h"
#include "app/reports/ReportPreview.h"
#include "core/UserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

using Element = TemplateDocument::Element;

// Attribute values listed in the order of the alignment and format combo boxes, so a combo index
// picks the string. Index 0 is the default that setOrDefault leaves out.
const QStringList HAligns{QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"),
                          QStringLiteral("haBlock")};
const QStringList VAligns{QStringLiteral("vaTop"), QStringLiteral("vaCenter"), QStringLiteral("vaBottom")};
const QStringList FormatKinds{QStringLiteral("fkText"), QStringLiteral("fkNumeric"), QStringLiteral("fkDateTime"),
                              QStringLiteral("fkBoolean")};
// Data set names offered on the band page; the combo stays editable for other names.
const QStringList DataSets{QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2"),
                           QStringLiteral("frxDBDataset3"), QStringLiteral("frxDBDataset4")};
// The bands a user can add, with the height they start with.
const QList<std::pair<QString, QString>> NewBands{
    {QStringLiteral("TfrxMasterData"), QStringLiteral("Данные")},
    {QStringLiteral("TfrxHeader"), QStringLiteral("Заголовок данных")},
    {QStringLiteral("TfrxFooter"), QStringLiteral("Подвал данных")},
    {QStringLiteral("TfrxGroupHeader"), QStringLiteral("Заголовок группы")},
    {QStringLiteral("TfrxGroupFooter"), QStringLiteral("Подвал группы")},
    {QStringLiteral("TfrxReportTitle"), QStringLiteral("Заголовок отчёта")},
    {QStringLiteral("TfrxReportSummary"), QStringLiteral("Итог отчёта")},
    {QStringLiteral("TfrxPageHeader"), QStringLiteral("Заголовок страницы")},
    {QStringLiteral("TfrxPageFooter"), QStringLiteral("Подвал страницы")},
};

// Sets an attribute, or removes it when it takes the default value.
void setOrDefault(Element &e, const QString &key, const QString &value, const QString &defaultValue)
{
    if (value == defaultValue)
        e.removeAttribute(key);
    else
        e.setAttribute(key, value);
}

// Packs red into the low byte, then green, then blue. Pure red gives 255 and pure blue gives
// 16711680.
QString windowsColor(const QColor &c)
{
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace

ReportDesigner::ReportDesigner(TemplateDocument document, UserPrompts &prompts, PreviewFunction preview,
                               const QString &fileName, const QString &folder, QWidget *parent)
    : QDialog(parent), m_document(std::move(document)), m_prompts(prompts), m_preview(std::move(preview)),
      m_fileName(fileName), m_folder(folder)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Редактор отчёта"));
    setModal(true);
    // As designed, but never taller or wider than the work area (with room for
    // the frame and title bar), so that the buttons stay on screen.
    QSize size(1180, 760);
    // Example: a 1280x720 work area minus 16x40 bounds the dialog to 1180x680.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
    resize(size);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildButtons());

    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderLabels({QStringLiteral("Бэнды и объекты")});
    auto *scroll = new QScrollArea(splitter);
    // The canvas is created without a parent; the scroll area takes it over in setWidget.
    m_canvas = new DesignCanvas;
    scroll->setWidget(m_canvas);
    // The scroll area does not resize the canvas. It keeps the size refresh gives it from sizeHint
    // and scrolls.
    scroll->setWidgetResizable(false);

    m_properties = new QStackedWidget(splitter);
    // The order of these adds fixes the page indices that showProperties uses: 0 is the prompt, 1
    // the object page, 2 the band page.
    m_properties->addWidget(new QLabel(QStringLiteral("Выберите бэнд или объект"), m_properties));
    m_properties->addWidget(buildObjectPage());
    m_properties->addWidget(buildBandPage());
    splitter->setSizes({220, 700, 300});

    connect(m_canvas, &DesignCanvas::selected, this, &ReportDesigner::select);
    connect(m_canvas, &DesignCanvas::objectChanged, this, &ReportDesigner::moveObject);
    // Tree items carry the band in UserRole and the object in UserRole+1. The check skips
    // reselecting what is already selected.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        const int band = item->data(0, Qt::UserRole).toInt();
        const int object = item->data(0, Qt::UserRole + 1).toInt();
        if (band != m_band || object != m_object)
            select(band, object);
    });
    // Fills m_template before the first refresh; a parse failure is reported to the user here.
    readTemplate();
    refresh();
}

// The row of commands above the designer.
QHBoxLayout *ReportDesigner::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    // Connects each button's clicked signal straight to a member slot that takes no arguments.
    auto button = [&](const char *name, const QString &text, void (ReportDesigner::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("addMemo", QStringLiteral("Добавить текст"), &ReportDesigner::addMemo);
    m_newBandKind = new QComboBox(this);
    m_newBandKind->setObjectName(QStringLiteral("newBandKind"));
    // The element class name is kept as item data and the title is shown; addBand reads the data.
    for (const auto &[element, title] : NewBands)
        m_newBandKind->addItem(title, element);
    buttons->addWidget(m_newBandKind);
    button("addBand", QStringLiteral("Добавить бэнд"), &ReportDesigner::addBand);
    button("remove", QStringLiteral("Удалить"), &ReportDesigner::removeSelected);
    buttons->addStretch();
    button("preview", QStringLiteral("Просмотр"), &ReportDesigner::showPreview);
    QPushButton *saveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    // Save goes through a lambda because save returns bool and the button helper takes only void
    // slots.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(saveButton);
    // Close accepts the dialog as it stands, with no save step.
    button("closeDesigner", QStringLiteral("Закрыть"), &QDialog::accept);
    return buttons;
}

// The properties of a text object.
QWidget *ReportDesigner::buildObjectPage()
{
    auto *objectPage = new QWidget(m_properties);
    auto *objectForm = new QFormLayout(objectPage);
    m_text = new QPlainTextEdit(objectPage);
    m_text->setObjectName(QStringLiteral("text"));
    objectForm->addRow(QStringLiteral("Текст"), m_text);
    m_fontName = new QLineEdit(objectPage);
    m_fontName->setObjectName(QStringLiteral("fontName"));
    objectForm->addRow(QStringLiteral("Шрифт"), m_fontName);
    m_fontSize = new QDoubleSpinBox(objectPage);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    // Font size is in points, as ReportItemStyle holds it; applyProperties converts it when
    // writing.
    m_fontSize->setRange(1, 200);
    objectForm->addRow(QStringLiteral("Размер"), m_fontSize);
    auto *styles = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("Жирный"), objectPage);
    m_italic = new QCheckBox(QStringLiteral("Курсив"), objectPage);
    m_underline = new QCheckBox(QStringLiteral("Подчёркнутый"), objectPage);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_italic->setObjectName(QStringLiteral("italic"));
    m_underline->setObjectName(QStringLiteral("underline"));
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    objectForm->addRow(QString(), styles);
    m_hAlign = new QComboBox(objectPage);
    m_hAlign->setObjectName(QStringLiteral("hAlign"));
    m_hAlign->addItems({QStringLiteral("влево"), QStringLiteral("вправо"), QStringLiteral("по центру"),
                        QStringLiteral("по ширине")});
    objectForm->addRow(QStringLiteral("Выравнивание"), m_hAlign);
    m_vAlign = new QComboBox(objectPage);
    m_vAlign->setObjectName(QStringLiteral("vAlign"));
    m_vAlign->addItems({QStringLiteral("сверху"), QStringLiteral("по центру"), QStringLiteral("снизу")});
    objectForm->addRow(QStringLiteral("По вертикали"), m_vAlign);
    auto *frame = new QHBoxLayout;
    m_frameLeft = new QCheckBox(QStringLiteral("слева"), objectPage);
    m_frameRight = new QCheckBox(QStringLiteral("справа"), objectPage);
    m_frameTop = new QCheckBox(QStringLiteral("сверху"), objectPage);
    m_frameBottom = new QCheckBox(QStringLiteral("снизу"), objectPage);
    m_frameLeft->setObjectName(QStringLiteral("frameLeft"));
    m_frameRight->setObjectName(QStringLiteral("frameRight"));
    m_frameTop->setObjectName(QStringLiteral("frameTop"));
    m_frameBottom->setObjectName(QStringLiteral("frameBottom"));
    for (QCheckBox *c : {m_frameLeft, m_frameRight, m_frameTop, m_frameBottom})
        frame->addWidget(c);
    objectForm->addRow(QStringLiteral("Рамка"), frame);
    m_frameWidth = new QDoubleSpinBox(objectPage);
    m_frameWidth->setObjectName(QStringLiteral("frameWidth"));
    m_frameWidth->setRange(0.1, 20);
    objectForm->addRow(QStringLiteral("Толщина рамки"), m_frameWidth);
    m_formatKind = new QComboBox(objectPage);
    m_formatKind->setObjectName(QStringLiteral("formatKind"));
    m_formatKind->addItems({QStringLiteral("текст"), QStringLiteral("число"), QStringLiteral("дата и время"),
                            QStringLiteral("логическое")});
    objectForm->addRow(QStringLiteral("Формат"), m_formatKind);
    m_formatString = new QLineEdit(objectPage);
    m_formatString->setObjectName(QStringLiteral("formatString"));
    objectForm->addRow(QStringLiteral("Строка формата"), m_formatString);
    auto *applyObject = new QPushButton(QStringLiteral("Применить"), objectPage);
    applyObject->setObjectName(QStringLiteral("applyObject"));
    connect(applyObject, &QPushButton::clicked, this, &ReportDesigner::applyProperties);
    objectForm->addRow(QString(), applyObject);
    return objectPage;

}

// The properties of a band.
QWidget *ReportDesigner::buildBandPage()
{
    auto *bandPage = new QWidget(m_properties);
    auto *bandForm = new QFormLayout(bandPage);
    m_dataSet = new QComboBox(bandPage);
    m_dataSet->setObjectName(QStringLiteral("dataSet"));
    m_dataSet->setEditable(true);
    // An empty first entry lets a band have no data set; applying it removes the data set
    // attributes.
    m_dataSet->addItem(QString());
    m_dataSet->addItems(DataSets);
    bandForm->addRow(QStringLiteral("Набор данных"), m_dataSet);
    m_condition = new QLineEdit(bandPage);
    m_condition->setObjectName(QStringLiteral("condition"));
    bandForm->addRow(QStringLiteral("Условие"), m_condition);
    m_bandHeight = new QDoubleSpinBox(bandPage);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    m_bandHeight->setRange(0, 2000);
    // Two decimals match the 0.005 change test in applyProperties.
    m_bandHeight->setDecimals(2);
    bandForm->addRow(QStringLiteral("Высота"), m_bandHeight);
    auto *applyBand = new QPushButton(QStringLiteral("Применить"), bandPage);
    applyBand->setObjectName(QStringLiteral("applyBand"));
    connect(applyBand, &QPushButton::clicked, this, &ReportDesigner::applyProperties);
    bandForm->addRow(QString(), applyBand);
    return bandPage;
}

bool ReportDesigner::readTemplate()
{
    QString error;
    // toTemplate parses the whole document. On failure its message is shown and false is returned.
    if (!m_document.toTemplate(m_template, &error)) {
        m_prompts.message(QStringLiteral("Ошибка"), error);
        return false;
    }
    return true;
}

TemplateDocument::Element *ReportDesigner::selectedBand()
{
    if (m_document.pageCount() == 0 || m_band < 0)
        return nullptr;
    // The band is looked up by index in the document's page m_page, so it matches m_template only
    // while both come from the same parse.
    const auto bands = m_document.bands(m_page);
    return m_band < int(bands.size()) ? bands[size_t(m_band)] : nullptr;
}

TemplateDocument::Element *ReportDesigner::selectedObject()
{
    Element *band = selectedBand();
    if (!band || m_object < 0)
        return nullptr;
    const auto objects = m_document.objects(*band);
    // Returns null when the index is past the band's objects.
    return m_object < int(objects.size()) ? objects[size_t(m_object)] : nullptr;
}

void ReportDesigner::refresh()
{
    // Signals are blocked so that clearing the tree and setting its current item do not call back
    // into select and recurse through refresh.
    m_tree->blockSignals(true);
    m_tree->clear();
    QTreeWidgetItem *current = nullptr;
    if (m_page < int(m_template.pages.size())) {
        const TemplatePage &page = m_template.pages[size_t(m_page)];
        for (size_t b = 0; b < page.bands.size(); ++b) {
            auto *bandItem = new QTreeWidgetItem(m_tree, {page.bands[b].name});
            bandItem->setData(0, Qt::UserRole, int(b));
            // -1 in the object role marks a band item.
            bandItem->setData(0, Qt::UserRole + 1, -1);
            if (int(b) == m_band && m_object < 0)
                current = bandItem;
            for (size_t o = 0; o < page.bands[b].objects.size(); ++o) {
                const TemplateObject &object = page.bands[b].objects[o];
                // Each item shows the object name and at most the first 30 characters of its text.
                auto *objectItem = new QTreeWidgetItem(bandItem, {object.name + QStringLiteral("  ") + object.text.left(30)});
                objectItem->setData(0, Qt::UserRole, int(b));
                objectItem->setData(0, Qt::UserRole + 1, int(o));
                if (int(b) == m_band && int(o) == m_object)
                    current = objectItem;
            }
        }
        // The canvas gets the page and is resized to its hint, because the scroll area does not
        // resize it.
        m_canvas->setPage(page);
        m_canvas->resize(m_canvas->sizeHint());
    }
    m_tree->expandAll();
    if (current)
        m_tree->setCurrentItem(current);
    m_tree->blockSignals(false);
    // The canvas selection is set after setPage, since setPage may have cleared a selection that
    // was out of range.
    m_canvas->select(m_band, m_object);
    showProperties();
}

void ReportDesigner::select(int band, int object)
{
    m_band = band;
    m_object = object;
    refresh();
}

void ReportDesigner::showProperties()
{
    // With no page or no band selected, the prompt page is shown.
    if (m_page >= int(m_template.pages.size()) || m_band < 0) {
        m_properties->setCurrentIndex(0);
        return;
    }
    // m_band, and m_object when set, must be valid indices into m_template. Every caller reparses
    // after changing the document and before this runs.
    const TemplateBand &band = m_template.pages[size_t(m_page)].bands[size_t(m_band)];
    if (m_object < 0) {
        m_dataSet->setCurrentText(band.dataSet);
        m_condition->setText(band.condition);
        m_bandHeight->setValue(band.height);
        m_properties->setCurrentIndex(2);
        return;
    }
    const TemplateObject &object = band.objects[size_t(m_object)];
    const ReportItemStyle &s = object.style;
    m_text->setPlainText(object.text);
    m_fontName->setText(s.font.family);
    m_fontSize->setValue(s.font.pointSize);
    m_bold->setChecked(s.font.bold);
    m_italic->setChecked(s.font.italic);
    m_underline->setChecked(s.font.underline);
    // Alignment and format values are used directly as combo indices, so their order must match
    // the lists filled in buildObjectPage and HAligns, VAligns and FormatKinds.
    m_hAlign->setCurrentIndex(s.hAlign);
    m_vAlign->setCurrentIndex(s.vAlign);
    m_frameLeft->setChecked(s.frame.sides & ReportFrame::Left);
    m_frameRight->setChecked(s.frame.sides & ReportFrame::Right);
    m_frameTop->setChecked(s.frame.sides & ReportFrame::Top);
    m_frameBottom->setChecked(s.frame.sides & ReportFrame::Bottom);
    m_frameWidth->setValue(s.frame.width);
    m_formatKind->setCurrentIndex(object.format.kind);
    m_formatString->setText(object.format.pattern);
    m_properties->setCurrentIndex(1);
}

void ReportDesigner::applyProperties()
{
    Element *band = selectedBand();
    if (!band)
        return;
    // bandModel holds the values the page was filled from. Each field is compared with it, so only
    // changed fields touch the document.
    const TemplateBand &bandModel = m_template.pages[size_t(m_page)].bands[size_t(m_band)];
    Element *object = selectedObject();
    if (!object) {
        // Only what the user changed is written.
        if (m_dataSet->currentText() != bandModel.dataSet) {
            // DataSet and DataSetName both get the same text, and both are removed when the combo
            // is empty.
            setOrDefault(*band, QStringLiteral("DataSet"), m_dataSet->currentText(), QString());
            setOrDefault(*band, QStringLiteral("DataSetName"), m_dataSet->currentText(), QString());
        }
        if (m_condition->text() != bandModel.condition)
            setOrDefault(*band, QStringLiteral("Condition"), m_condition->text(), QString());
        // Differences under 0.005 are taken as spin box rounding and ignored.
        if (std::abs(m_bandHeight->value() - bandModel.height) > 0.005)
            band->setAttribute(QStringLiteral("Height"), TemplateDocument::number(m_bandHeight->value()));
    } else {
        const TemplateObject &model = bandModel.objects[size_t(m_object)];
        const ReportItemStyle &s = model.style;
        // The model text is compared with CRLF turned into LF, as the editor holds it. Changed
        // text is written back with LF turned into CRLF.
        if (m_text->toPlainText() != QString(model.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            object->setAttribute(QStringLiteral("Text"), m_text->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        const bool fontChanged = m_fontName->text() != s.font.family || std::abs(m_fontSize->value() - s.font.pointSize) > 0.005
                              || m_bold->isChecked() != s.font.bold || m_italic->isChecked() != s.font.italic
                              || m_underline->isChecked() != s.font.underline;
        if (fontChanged) {
            // Style bits are bold 1, italic 2, underline 4 and strike-out 8. Strike-out has no
            // checkbox and keeps its value. Bold with underline gives 5.
            const int style = (m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0)
                            | (m_underline->isChecked() ? 4 : 0) | (s.font.strikeOut ? 8 : 0);
            object->setAttribute(QStringLiteral("Font.Color"), windowsColor(s.font.color));
            // Size is stored as a negative pixel height at 96 dpi. 12 pt gives -lround(16) = -16,
            // and 10 pt gives -lround(13.33) = -13.
            object->setAttribute(QStringLiteral("Font.Height"),
                                 QString::number(-std::lround(m_fontSize->value() * 96.0 / 72.0)));
            // Font.Size is removed, so Font.Height alone gives the size.
            object->removeAttribute(QStringLiteral("Font.Size"));
            object->setAttribute(QStringLiteral("Font.Name"), m_fontName->text());
            object->setAttribute(QStringLiteral("Font.Style"), QString::number(style));
            // The colour is written unchanged alongside the other font attributes, so the object
            // carries a complete font of its own.
            object->setAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
        }
        if (m_hAlign->currentIndex() != s.hAlign)
            setOrDefault(*object, QStringLiteral("HAlign"), HAligns[m_hAlign->currentIndex()], HAligns[0]);
        if (m_vAlign->currentIndex() != s.vAlign)
            setOrDefault(*object, QStringLiteral("VAlign"), VAligns[m_vAlign->currentIndex()], VAligns[0]);
        // The frame sides are rebuilt from the checkboxes as ReportFrame bits and stored as their
        // number. The attribute is removed when no side is set.
        const int sides = (m_frameLeft->isChecked() ? ReportFrame::Left : 0)
                        | (m_frameRight->isChecked() ? ReportFrame::Right : 0)
                        | (m_frameTop->isChecked() ? ReportFrame::Top : 0)
                        | (m_frameBottom->isChecked() ? ReportFrame::Bottom : 0);
        if (sides != s.frame.sides)
            setOrDefault(*object, QStringLiteral("Frame.Typ"), QString::number(sides), QStringLiteral("0"));
        // A width of 1 is the default and removes the attribute.
        if (std::abs(m_frameWidth->value() - s.frame.width) > 0.005)
            setOrDefault(*object, QStringLiteral("Frame.Width"), TemplateDocument::number(m_frameWidth->value()),
                         QStringLiteral("1"));
        // Kind and format string are written together if either one changed.
        if (m_formatKind->currentIndex() != model.format.kind || m_formatString->text() != model.format.pattern) {
            setOrDefault(*object, QStringLiteral("DisplayFormat.Kind"), FormatKinds[m_formatKind->currentIndex()],
                         FormatKinds[0]);
            setOrDefault(*object, QStringLiteral("DisplayFormat.FormatStr"), m_formatString->text(), QString());
        }
    }
    // Reparses and refreshes, so the tree, canvas and page show what the document now holds.
    readTemplate();
    refresh();
}

void ReportDesigner::moveObject(int band, int object, const QRectF &rect)
{
    m_band = band;
    m_object = object;
    // m_page stays as it is, and the canvas's indices are looked up in that page. The rectangle is
    // relative to the band, so it goes into Left and Top unchanged.
    if (Element *element = selectedObject()) {
        element->setAttribute(QStringLiteral("Left"), TemplateDocument::number(rect.left()));
        element->setAttribute(QStringLiteral("Top"), TemplateDocument::number(rect.top()));
        element->setAttribute(QStringLiteral("Width"), TemplateDocument::number(rect.width()));
        element->setAttribute(QStringLiteral("Height"), TemplateDocument::number(rect.height()));
    }
    readTemplate();
    refresh();
}

void ReportDesigner::addMemo()
{
    Element *band = selectedBand();
    if (!band) {
        m_prompts.message(QStringLiteral("Редактор отчёта"), QStringLiteral("Выберите бэнд для нового текста"));
        return;
    }
    // The new text takes the band's Height, capped at 18.89765, with 18.89765 used when Height is
    // absent, and kept at least 1. A band of 10 gives 10, one of 40 gives 18.89765, and one of 0
    // gives 1.
    const double height = std::min(18.89765, TemplateDocument::number(band->attribute(QStringLiteral("Height")), 18.89765));
    m_document.addMemo(*band, QRectF(0, 0, 94.48825, std::max(1.0, height)), QStringLiteral("Текст"));
    // Selects the band's last object, taken to be the new one.
    m_object = int(m_document.objects(*band).size()) - 1;
    readTemplate();
    refresh();
}

void ReportDesigner::addBand()
{
    if (m_document.pageCount() == 0)
        return;
    // The band kind is the selected item's data, for example TfrxMasterData.
    m_document.addBand(m_page, m_newBandKind->currentData().toString(), 18.89765);
    m_band = int(m_document.bands(m_page).size()) - 1;
    m_object = -1;
    readTemplate();
    refresh();
}

void ReportDesigner::removeSelected()
{
    const Element *element = selectedObject();
    if (!element)
        element = selectedBand();
    if (!element)
        return;
    m_document.remove(m_page, element);
    // Removing an object keeps its band selected. Removing a band clears the band index; m_object
    // is already -1 in that case.
    if (m_object >= 0)
        m_object = -1;
    else
        m_band = -1;
    readTemplate();
    refresh();
}

void ReportDesigner::showPreview()
{
    PreparedReport pages;
    QString error;
    // The preview is built from m_template, so it shows edits that have not been saved.
    if (!m_preview || !m_preview(m_template, pages, &error)) {
        m_prompts.message(QStringLiteral("Отчёт"), error);
        return;
    }
    // pages lives on this stack frame, which lasts while exec runs, so the pointer given to the
    // preview stays valid.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("designerPreview"));
    dialog.setWindowTitle(QStringLiteral("Просмотр"));
    dialog.resize(size());
    auto *layout = new QVBoxLayout(&dialog);
    auto *preview = new ReportPreview(&dialog);
    preview->setPages(&pages);
    layout->addWidget(preview);
    dialog.exec();
}

bool ReportDesigner::save()
{
    QString path = m_prompts.saveFileName(QStringLiteral("Сохранить шаблон"), m_folder,
                                          QStringLiteral("Шаблон отчёта (*.fr3)"), m_fileName);
    if (path.isEmpty())
        return false;
    // Adds the extension when it is missing, ignoring case: "report" becomes "report.fr3", while
    // "A.FR3" stays as it is.
    if (!path.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive))
        path += QStringLiteral(".fr3");
    QString error;
    if (!m_document.save(path, &error)) {
        m_prompts.message(QStringLiteral("Ошибка"), error);
        return false;
    }
    // The chosen path becomes the default name for the next save.
    m_fileName = path;
    return true;
}
