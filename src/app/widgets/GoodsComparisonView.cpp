/*
 * A panel listing the differences between a register and the goods table, one line per difference.
 * `m_rows` keeps each line's grid row in list order, so a click on a list line emits the grid row
 * to move to. "Закрыть" hides the panel and emits closed(); showResult() refills and shows it.
 */
#include "app/widgets/GoodsComparisonView.h"

#include "app/models/TextTableModel.h"
#include "app/widgets/GoodsGridView.h"
#include "goods/GoodsCompare.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GoodsComparisonView::GoodsComparisonView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("goodsComparison"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("comparisonSummary"));
    top->addWidget(m_summary, 1);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeComparison"));
    top->addWidget(close);
    layout->addLayout(top);

    // Four columns: code, kind of difference, value in the register, value in the table.
    m_lines = new TextTableModel(
        {QStringLiteral("код"), QStringLiteral("отличие"), QStringLiteral("в РРО"), QStringLiteral("в таблице")}, this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("comparisonList"));
    m_list->setModel(m_lines);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(20);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 130);
    m_list->setColumnWidth(1, 130);
    m_list->setColumnWidth(2, 250);
    layout->addWidget(m_list, 1);

    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // value() returns 0 for a list row beyond `m_rows`. Only a positive grid row is emitted,
        // so lines carrying row 0 or less do nothing on a click.
        if (const int row = m_rows.value(index.row()); row > 0)
            Q_EMIT rowChosen(row);
    });
    connect(close, &QPushButton::clicked, this, [this] {
        // The panel hides itself before telling its listeners, which may then restore what it
        // covered.
        hide();
        Q_EMIT closed();
    });
}

void GoodsComparisonView::showResult(const QString &zn, const GoodsCompare::Result &result)
{
    // The register number and the result's own summary make the title line.
    m_summary->setText(QStringLiteral("Сравнение с РРО %1 — %2").arg(zn, result.summary()));
    QList<TextTableModel::Row> rows;
    m_rows.clear();
    for (const GoodsCompare::Line &line : result.lines()) {
        // New and changed lines take the goods grid's colours. Other kinds get an invalid QColor,
        // which leaves the default background.
        const QColor background = line.kind == GoodsCompare::Difference::New       ? GoodsGridView::NewBackground
                                  : line.kind == GoodsCompare::Difference::Changed ? GoodsGridView::ChangedBackground
                                                                                   : QColor();
        rows.append({{line.code, line.what, line.registerValue, line.gridValue}, background});
        // Appended in step with `rows`, so list row i maps to `m_rows[i]`.
        m_rows.append(line.row);
    }
    m_lines->setRows(std::move(rows));
    // Shows the panel again even if "Закрыть" hid it before.
    show();
}
