/*
 * Saves and restores the column widths of every named table view with a model under a window, as
 * one list of ints per grid in QSettings. A grid with ReadableColumns attached stores only its
 * chosen widths; any other grid stores each column's width, with 0 for hidden columns.
 */
#include "app/widgets/GridWidths.h"

#include "app/widgets/ReadableColumns.h"

#include <QSettings>
#include <QTableView>

#include <algorithm>

namespace GridWidths
{
namespace
{
QString keyOf(const QTableView *view)
{
    return QStringLiteral("grids/") + view->objectName();
}

// A view without an object name has no key of its own and is skipped.
QList<QTableView *> gridsOf(const QWidget *window)
{
    QList<QTableView *> grids;
    for (QTableView *view : window->findChildren<QTableView *>())
        if (!view->objectName().isEmpty() && view->model())
            grids.append(view);
    return grids;
}
} // namespace

void save(const QWidget *window, QSettings &settings)
{
    for (const QTableView *view : gridsOf(window)) {
        QVector<int> widths;
        if (const ReadableColumns *readable = ReadableColumns::of(view)) {
            widths = readable->chosenWidths();
        } else {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                widths.append(view->isColumnHidden(c) ? 0 : view->columnWidth(c));
        }
        QVariantList stored;
        for (int width : widths)
            stored.append(width);
        settings.setValue(keyOf(view), stored);
    }
}

void restore(QWidget *window, QSettings &settings)
{
    for (QTableView *view : gridsOf(window)) {
        const QVariantList stored = settings.value(keyOf(view)).toList();
        if (stored.isEmpty())
            continue;
        // Widths past reason (a hand-edited file) are left out.
        QVector<int> widths;
        for (const QVariant &width : stored)
            widths.append(std::clamp(width.toInt(), 0, 2000));
        if (ReadableColumns *readable = ReadableColumns::of(view)) {
            readable->setChosenWidths(widths);
        } else {
            // Only columns present both in the list and in the model are set. Zero widths and
            // hidden columns keep their current width.
            for (int c = 0; c < std::min(int(widths.size()), view->model()->columnCount()); ++c)
                if (widths[c] > 0 && !view->isColumnHidden(c))
                    view->setColumnWidth(c, widths[c]);
        }
    }
}

} // namespace GridWidths
