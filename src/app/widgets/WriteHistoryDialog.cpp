/*
 * Shows a register's goods-write history in two read-only tables in a vertical splitter: the
 * writes, newest first, above the goods lines of the selected write. The constructor reads all
 * writes once and keeps their ids in m_writeIds, parallel to the upper rows. Each change of the
 * current upper row calls chooseWrite, which reads that write's lines from the database again.
 */
#include "app/widgets/WriteHistoryDialog.h"

#include "app/models/TextTableModel.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsWriteHistory.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
// Both lists share this setup: whole-row single selection, no editing, no row numbers, 20-pixel
// rows and a last column filling the remaining width.
QTableView *listOf(TextTableModel *model, const QString &name, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}
} // namespace

WriteHistoryDialog::WriteHistoryDialog(Database &database, const QString &zn, QWidget *parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("writeHistoryDialog"));
    setWindowTitle(QStringLiteral("История записи — РРО %1").arg(zn));
    resize(900, 600);
    m_writeRows = new TextTableModel({QStringLiteral("дата"), QStringLiteral("источник"), QStringLiteral("запись"),
                                      QStringLiteral("отправлено"), QStringLiteral("без изменений")},
                                     this);
    m_goodsRows = new TextTableModel({QStringLiteral("код"), QStringLiteral("название"), QStringLiteral("состояние"),
                                      QStringLiteral("поле"), QStringLiteral("было"), QStringLiteral("стало"),
                                      QStringLiteral("отказ РРО")},
                                     this);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    m_writes = listOf(m_writeRows, QStringLiteral("writeList"), split);
    m_writes->setColumnWidth(0, 140);
    m_writes->setColumnWidth(1, 360);
    QTableView *goods = listOf(m_goodsRows, QStringLiteral("writtenGoods"), split);
    goods->setColumnWidth(1, 220);
    split->addWidget(m_writes);
    split->addWidget(goods);
    // The writes list keeps the default factor, so extra height on resize goes to the goods table
    // at index 1.
    split->setStretchFactor(1, 2);
    layout->addWidget(split);

    const WriteHistoryRepository history(m_database);
    QList<TextTableModel::Row> rows;
    const QList<WriteHistoryEntry> writes = history.writes(zn);
    // The latest write first: the one asked about most.
    for (auto w = writes.crbegin(); w != writes.crend(); ++w) {
        rows.append({{w->moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), w->source,
                      w->changedOnly ? QStringLiteral("изменения") : QStringLiteral("все"), QString::number(w->sent),
                      QString::number(w->unchanged)},
                     {}});
        // Appended in the same loop as its row, so m_writeIds[i] is the id of upper row i.
        m_writeIds.append(w->id);
    }
    m_writeRows->setRows(std::move(rows));
    if (m_writeIds.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("Записей товаров в РРО %1 ещё не было").arg(zn), this));
    // Connected before selectRow(0), so selecting the first write already fills the goods table;
    // with no writes there is no row 0 and the goods table stays empty.
    connect(m_writes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { chooseWrite(current.row()); });
    m_writes->selectRow(0);
}

void WriteHistoryDialog::chooseWrite(int row)
{
    // Out-of-range rows, including -1 from a cleared selection, do nothing.
    if (row < 0 || row >= m_writeIds.size())
        return;
    // Called with another row, it only moves the selection; the signal then calls back with the
    // view on that row, so the lines are read once.
    if (m_writes->currentIndex().row() != row) {
        m_writes->selectRow(row); // comes back here through the selection
        return;
    }
    QList<TextTableModel::Row> rows;
    for (const WriteHistoryLine &line : WriteHistoryRepository(m_database).lines(m_writeIds.at(row)))
        rows.append({{line.code, line.name, line.state, GoodsWriteHistory::fieldTitle(line), line.oldValue,
                      line.newValue, line.refused},
                     {}});
    m_goodsRows->setRows(std::move(rows));
}
