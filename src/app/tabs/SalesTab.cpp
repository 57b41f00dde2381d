/*
 * Shows the sales lines of SalesLinesModel and lets the side panel shape its sales query: date,
 * code and tax filters on "Применить", the name filter on every keystroke, and sorting on a header
 * click. Report commands also prepare that query through linesForReport. Every change ends in
 * readLines, which reloads the model at once, or marks it pending while the tab is hidden inside a
 * visible window so that showEvent reloads it later. Date bounds join the pickers' days with
 * 00:00:00 and 23:59:59. Report inputs use the fields of the first two visual columns, so dragging
 * columns changes the report.
 */
#include "app/tabs/SalesTab.h"

#include "app/models/SalesLinesModel.h"
#include "app/widgets/ReadableColumns.h"
#include "core/ActivityLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

SalesTab::SalesTab(Database &database, ActivityLog &log, const QDate &startDate, QWidget *parent)
    : QWidget(parent), m_log(log),
      // The lower bound starts at midnight so the whole first day counts.
      m_fromTime(0, 0, 0), m_toTime(23, 59, 59)
{
    setObjectName(QStringLiteral("SalesTab"));
    auto *row = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("фильтр Наименование"), this);
    nameRow->addWidget(nameLabel);
    edt5 = new QLineEdit(this);
    edt5->setObjectName(QStringLiteral("edt5"));
    nameRow->addWidget(edt5, 1);
    left->addLayout(nameRow);

    dbgrd3 = new QTableView(this);
    dbgrd3->setObjectName(QStringLiteral("dbgrd3"));
    m_model = new SalesLinesModel(database, this);
    dbgrd3->setModel(m_model);
    dbgrd3->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd3->horizontalHeader()->setSectionsMovable(true);
    dbgrd3->horizontalHeader()->setSectionsClickable(true);
    dbgrd3->verticalHeader()->setDefaultSectionSize(20);
    dbgrd3->verticalHeader()->hide();
    // Widths come from the model's column descriptions, taken by logical index before any column
    // is moved.
    for (int c = 0; c < SalesLinesModel::ColumnCount; ++c)
        dbgrd3->setColumnWidth(c, m_model->column(c).width);
    ReadableColumns::apply(dbgrd3, SalesLinesModel::Name);
    left->addWidget(dbgrd3, 1);
    row->addLayout(left, 1);

    auto *panel = new QVBoxLayout;
    // Each call appends its label to the panel, so the order of the calls sets the panel's layout
    // from top to bottom.
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        panel->addWidget(l);
        return l;
    };
    lbl7 = label("lbl7", QStringLiteral("Для  сортировки данных\r\nтаблицы по  возрастанию\r\nили убіванию нажать на \r\nзаголовок столбца "));
    lbl4 = label("lbl4", QStringLiteral("Фильтр по Дате"));
    auto *dates = new QHBoxLayout;
    // The lower picker starts at a fixed day, and the upper one at the startDate given by the
    // caller.
    dtp1 = new QDateEdit(QDate(2020, 1, 1), this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new QDateEdit(startDate, this);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit *picker : {dtp1, dtp2}) {
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        picker->setCalendarPopup(true);
        dates->addWidget(picker);
    }
    panel->addLayout(dates);
    lbl5 = label("lbl5", QStringLiteral("Фильтр по Коду"));
    auto *codes = new QHBoxLayout;
    edt4 = new QLineEdit(this);
    edt4->setObjectName(QStringLiteral("edt4"));
    edt3 = new QLineEdit(this);
    edt3->setObjectName(QStringLiteral("edt3"));
    codes->addWidget(edt4);
    codes->addWidget(edt3);
    panel->addLayout(codes);
    // The filter lets eventFilter drop keys in both code fields before they are typed.
    edt3->installEventFilter(this);
    edt4->installEventFilter(this);
    lbl6 = label("lbl6", QStringLiteral("Фильтр по Налогу"));
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setEditable(true);
    // "все" is the first entry and is chosen at the start; because the box is editable, any typed
    // text also goes to SalesFilter::apply as it stands.
    cbb1->addItems({QStringLiteral("все"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4"), QStringLiteral("0")});
    cbb1->setCurrentIndex(0);
    panel->addWidget(cbb1);
    CheckBox1 = new QCheckBox(QStringLiteral("Автосортировка отчёта"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    panel->addWidget(CheckBox1);
    Button4 = new QPushButton(QStringLiteral("Применить"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    panel->addWidget(Button4);
    panel->addStretch(1);
    row->addLayout(panel);

    connect(Button4, &QPushButton::clicked, this, &SalesTab::applyFilter);
    connect(edt5, &QLineEdit::textChanged, this, &SalesTab::nameFilterChanged);
    connect(dbgrd3->horizontalHeader(), &QHeaderView::sectionClicked, this, &SalesTab::titleClicked);
}

QDateTime SalesTab::fromBound() const
{
    // If the pickers show days A and B, the range runs from A 00:00:00 to B 23:59:59, so both end
    // days count in full.
    return QDateTime(dtp1->date(), m_fromTime);
}

QDateTime SalesTab::toBound() const
{
    return QDateTime(dtp2->date(), m_toTime);
}

ReportCommands::Inputs SalesTab::reportInputs() const
{
    // The two fields are those of the columns now shown first and second, whatever their logical
    // order.
    return {CheckBox1->isChecked(), columnField(0), columnField(1), fromBound(), toBound()};
}

QDate SalesTab::fromDate() const
{
    return dtp1->date();
}

QDate SalesTab::toDate() const
{
    return dtp2->date();
}

QString SalesTab::columnField(int visualColumn) const
{
    // logicalIndex gives -1 when no column sits at that visual place, and that gives an empty
    // field name.
    const int logical = dbgrd3->horizontalHeader()->logicalIndex(visualColumn);
    return logical < 0 ? QString() : m_model->column(logical).field;
}

void SalesTab::applyFilter()
{
    // The date, tax and code filters are set together, and the grid is read again afterwards.
    SalesFilter::apply(m_model->sales(), {fromBound(), toBound(), cbb1->currentText(), edt3->text(), edt4->text()},
                       m_log);
    readLines();
}

void SalesTab::nameFilterChanged()
{
    m_model->sales().setNameFilter(edt5->text());
    readLines();
}

void SalesTab::titleClicked(int column)
{
    // m_filter keeps its state between clicks; sectionClicked gives the logical column, so the
    // field matches the clicked column even after columns are moved.
    m_filter.titleClick(m_model->sales(), m_model->column(column).field);
    readLines();
}

RowQuery SalesTab::listedLines() const
{
    return m_model->rows();
}

RowQuery SalesTab::linesForReport(ReportCommands::Command command)
{
    // The command's sort and filters are set on the sales query first, so the rows returned are
    // those the report asks for.
    ReportCommands::prepareSales(command, m_model->sales(), reportInputs());
    readLines();
    return m_model->rows();
}

void SalesTab::showRegister(const QString &zn)
{
    m_model->setRegister(zn);
    readLines();
}

void SalesTab::readLines()
{
    // Example: when the tab is hidden behind another tab of a shown window, the flag is set and
    // the reload waits for showEvent; when the window itself is hidden, the model reloads now.
    m_linesPending = !isVisible() && window()->isVisible();
    if (!m_linesPending)
        m_model->reload();
}

void SalesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tab is visible by now, so readLines clears the flag and reloads.
    if (m_linesPending)
        readLines();
}

void SalesTab::reload()
{
    // A reload drops the header-click sort before reading again.
    m_model->sales().dropSort();
    readLines();
}

void SalesTab::clear()
{
    m_model->clear();
}

void SalesTab::reopenIfClosed()
{
    // An open query is left alone and is not read again.
    if (m_model->sales().isOpen())
        return;
    m_model->sales().reopen();
    readLines();
}

bool SalesTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the two code fields are checked; returning true swallows the key.
    if ((watched == edt3 || watched == edt4) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys that type nothing (arrows) edit as usual, and so does Delete,
        // although some platforms give it the character U+007F.
        if (!text.isEmpty() && key->key() != Qt::Key_Delete && !SalesFilter::acceptsKey(text.at(0)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
