/*
 * Fills the code column of a goods grid from the tb_k records of a fresh database file. It checks
 * which record wins when several records match a row's name, and what happens to rows that no
 * record matches.
 */
#include "db/Database.h"
#include "db/repositories/ReferenceRepository.h"
#include "goods/GoodsGrid.h"
#include "goods/UktZedFill.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUktZedFill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void laterNameWins();
};

// Records come in ascending order of name_pr: when two match a row, the one
// with the later name_pr gives the code.
void TestUktZedFill::laterNameWins()
{
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(u"bazess.accdb"_s));
    const QList<QVariantMap> rows = {{{u"n"_s, u"b"_s}, {u"t"_s, u"Пиво"_s}, {u"k"_s, 2203}},
                                     {{u"n"_s, u"a"_s}, {u"t"_s, u"світле"_s}, {u"k"_s, 2204}},
                                     {{u"n"_s, u"c"_s}, {u"t"_s, u"пиво"_s}, {u"k"_s, 9999}}};
    for (const QVariantMap &row : rows)
        db.exec(u"INSERT INTO tb_k (name_pr, type, kf) VALUES (:n, :t, :k)"_s, row);

    GoodsGrid grid;
    grid.setRowTexts(1, {u"1"_s, u""_s, u"Пиво світле"_s});
    grid.setRowTexts(2, {u"2"_s, u"old"_s, u"Хліб"_s});
    grid.setRowTexts(3, {u"3"_s, u""_s, u"ПИВО"_s});
    UktZedFill::fill(grid, ReferenceRepository(db).uktZedRecords());
    // Row 1 holds both "Пиво" (name_pr b, 2203) and "світле" (name_pr a, 2204). Since b sorts
    // after a, 2203 stays; c's lowercase "пиво" did not match, or 9999 would have won.
    QCOMPARE(grid.cell(1, 1), QStringLiteral("2203"));
    // A row no record matches keeps the text it already had.
    QCOMPARE(grid.cell(1, 2), QStringLiteral("old"));
    // Case decides a match: "ПИВО" takes no code.
    QCOMPARE(grid.cell(1, 3), QString());
}

QTEST_GUILESS_MAIN(TestUktZedFill)
#include "tst_uktzedfill.moc"
