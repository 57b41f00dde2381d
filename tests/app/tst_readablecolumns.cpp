#include "app/widgets/ReadableColumns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// Columns start wide enough for their titles and the values in view; the name
// column takes the width the others leave.
class TestReadableColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titlesValuesAndSpareWidth()
    {
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("кол.врзвратов"), QStringLiteral("Наименование"), QStringLiteral("н")});
        QTableView view;
        view.setModel(&model);
        view.resize(700, 300);
        for (int c = 0; c < 3; ++c)
            view.setColumnWidth(c, 40);
        ReadableColumns::apply(&view, 1);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QFontMetrics titles(view.horizontalHeader()->font());
        QTRY_VERIFY(view.columnWidth(0) >= titles.horizontalAdvance(QStringLiteral("кол.врзвратов")));
        QCOMPARE(view.columnWidth(2), 40); // designed widths are the least

        // Rows arrive: a time value is shown whole.
        const QString time = QStringLiteral("11-01-26 10:15:00");
        model.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Батон")),
                         new QStandardItem(time)});
        QTRY_VERIFY(view.columnWidth(2) >= view.fontMetrics().horizontalAdvance(time));
        // The name column fills the rest of the grid, also after a resize.
        QCOMPARE(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2), view.viewport()->width());
        view.resize(900, 300);
        QTRY_COMPARE(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2), view.viewport()->width());
    }

    // A value of a thousand characters does not make a column a thousand wide.
    void widthHasALimit()
    {
        QStandardItemModel model(0, 1);
        QTableView view;
        view.setModel(&model);
        ReadableColumns::apply(&view);
        model.appendRow(new QStandardItem(QString(1000, QLatin1Char('W'))));
        view.show();
        QTRY_COMPARE(view.columnWidth(0), int(ReadableColumns::MaxWidth));
    }
};

QTEST_MAIN(TestReadableColumns)
#include "tst_readablecolumns.moc"
