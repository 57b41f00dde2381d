/*
 * Attached as a child of a table view, it sets each column's width from the designed width, the
 * header's hint and the content's hint, or uses a width the user dragged instead, and gives the
 * spare viewport width to the stretch column. Model changes schedule fit through a zero-delay
 * single-shot timer; viewport resizes only re-run giveSpareWidth. Resizes made while a mouse
 * button is down on the header are stored in m_chosen, which GridWidths reads and restores.
 */
#include "app/widgets/ReadableColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

ReadableColumns::ReadableColumns(QTableView *view, int stretchColumn)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_titlesViewport(view->horizontalHeader()->viewport()),
      m_stretch(stretchColumn)
{
    // of() finds the instance by this object name.
    setObjectName(QStringLiteral("ReadableColumns"));
    // The designed widths are taken now, so apply must be called after the view has its model and
    // its designed widths.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        m_designed.append(view->columnWidth(c));
    m_chosen.fill(0, m_designed.size());
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, &ReadableColumns::fit);
    // start(0) restarts a pending timer, so a burst of signals gives a single fit.
    auto later = [this] { m_later.start(0); };
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, later);
    m_viewport->installEventFilter(this);
    m_titlesViewport->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Width changes made by fit itself arrive while m_userResizing is false and are not taken
        // as chosen. A double-click autosize on the header is taken as chosen.
        if (m_userResizing && column < m_chosen.size())
            m_chosen[column] = width;
    });
    fit();
}

ReadableColumns *ReadableColumns::of(const QTableView *view)
{
    return view->findChild<ReadableColumns *>(QStringLiteral("ReadableColumns"), Qt::FindDirectChildrenOnly);
}

void ReadableColumns::setChosenWidths(const QVector<int> &widths)
{
    // Negative widths become 0 (none given); entries past the column count are ignored.
    for (int c = 0; c < std::min(widths.size(), m_chosen.size()); ++c)
        m_chosen[c] = std::max(widths[c], 0);
    fit();
}

void ReadableColumns::apply(QTableView *view, int stretchColumn)
{
    new ReadableColumns(view, stretchColumn);
}

void ReadableColumns::fit()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int count = std::min(int(m_designed.size()), m_view->model()->columnCount());
    m_fitted.resize(count);
    for (int c = 0; c < count; ++c) {
        // The view's own measure of the values it shows (the rows in view only).
        const int values = static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(c);
        // For example, designed 80, title hint 60 and values 520 give max(80, 60, 400) = 400.
        const int wanted = std::max({m_designed[c], header->sectionSizeHint(c), std::min(values, MaxWidth)});
        // A chosen width wins even when it is narrower than the wanted width.
        m_fitted[c] = m_chosen[c] > 0 ? m_chosen[c] : wanted;
        // The stretch column is set in giveSpareWidth.
        if (c != m_stretch)
            m_view->setColumnWidth(c, m_fitted[c]);
    }
    giveSpareWidth();
}

void ReadableColumns::giveSpareWidth()
{
    if (m_stretch < 0 || m_stretch >= m_fitted.size())
        return;
    int others = 0;
    for (int c = 0; c < m_fitted.size(); ++c)
        if (c != m_stretch && !m_view->isColumnHidden(c))
            others += m_view->columnWidth(c);
    // The spare width may be negative; the stretch column never goes below its fitted width. For
    // example, a viewport of 900, others 700 and fitted 150 give 200.
    const int spare = m_view->viewport()->width() - others;
    m_view->setColumnWidth(m_stretch, std::max(m_fitted[m_stretch], spare));
}

bool ReadableColumns::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is compared as it was kept: while the grid is being destroyed
    // its children still send events, and the grid is no scroll area any more.
    if (event->type() == QEvent::Resize && watched == m_viewport)
        giveSpareWidth();
    // A double click on a column's edge fits it; its release follows.
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_userResizing = watched == m_titlesViewport;
    else if (event->type() == QEvent::MouseButtonRelease)
        m_userResizing = false;
    return QObject::eventFilter(watched, event);
}
