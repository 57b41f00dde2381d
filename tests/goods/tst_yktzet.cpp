/*
 * Runs the same tb_k case through YKTZET, which reads the records from a TForm2's qry_f query
 * rather than from a list. It checks the codes written into the grid and that the query is left at
 * its end.
 */
#include "core/RecordingPrompts.h"
#include "db/TForm2.h"
#include "goods/GoodsGrid.h"
#include "goods/YKTZET.h"

#include <QTemporaryDir>
#include <QTest>

class TestYktzet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterNameWins();
};

// Records come in ascending order of name_pr: when two match a row, the one
// with the later name_pr gives the code.
void TestYktzet::laterNameWins()
{
    QTemporaryDir dir;
    RecordingPrompts prompts;
    TForm2 data;
    // openAtStart sets up the database in the empty folder; any question it asks goes to the
    // recording prompts.
    QVERIFY(data.openAtStart(dir.filePath("bazess.accdb"), prompts));
    const QList<QVariantMap> rows = {{{"n", "b"}, {"t", "Пиво"}, {"k", 2203}},
                                     {{"n", "a"}, {"t", "світле"}, {"k", 2204}},
                                     {{"n", "c"}, {"t", "пиво"}, {"k", 9999}}};
    for (const QVariantMap &row : rows)
        data.con_tb.exec("INSERT INTO tb_k (name_pr, type, kf) VALUES (:n, :t, :k)", row);
    // Refreshes qry_f so that it holds the rows just inserted through con_tb.
    data.qry_f->refresh();

    GoodsGrid grid;
    grid.setRowTexts(1, {"1", "", "Пиво світле"});
    grid.setRowTexts(2, {"2", "old", "Хліб"});
    grid.setRowTexts(3, {"3", "", "ПИВО"});
    YKTZET(*data.qry_f, grid);
    QCOMPARE(grid.cell(1, 1).toDouble(), 2203.0);
    QCOMPARE(grid.cell(1, 2), QStringLiteral("old"));
    QCOMPARE(grid.cell(1, 3), QString());
    // YKTZET walks the whole query: afterwards it stands past the last record.
    QVERIFY(data.qry_f->eof());
}

QTEST_GUILESS_MAIN(TestYktzet)
#include "tst_yktzet.moc"
