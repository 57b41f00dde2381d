#include "BothEngines.h"
#include "db/Database.h"
#include "db/repositories/ReferenceRepository.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The reference tables' rows, added, saved and removed by their keys, in the
// same order from a file and from a server.
class TestReferenceRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { BothEngines::addEngines(); }

    void abbreviationsByNameNullFirst()
    {
        QTemporaryDir dir;
        Database db;
        BothEngines::openEmpty(db, dir);
        ReferenceRepository references(db);
        const QList<AbbreviationRow> added{{0, u"пиво"_s, u"пив"_s, u"2203000000"_s},
                                           {0, u"Пиво"_s, u"пив"_s, u"0401201100"_s},
                                           {0, QString(), u"хлеб"_s, QString()},
                                           {0, u"Beer"_s, u"b"_s, u"1,5"_s},
                                           {0, u"Ґрунт"_s, u"г"_s, u"3101"_s}};
        QList<qint64> ids;
        for (const AbbreviationRow &row : added)
            ids << references.add(row);
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), added.size());
        // By the names' bytes, NULL first: Latin, then Cyrillic capitals, small
        // letters, then Ukrainian Ґ; the codes exactly as typed.
        QList<AbbreviationRow> rows = references.abbreviationRows();
        QStringList read;
        for (const AbbreviationRow &row : rows)
            read << (row.name.isNull() ? u"NULL"_s : row.name) + u'|' + row.kf;
        QCOMPARE(read,
                 (QStringList{u"NULL|"_s, u"Beer|1,5"_s, u"Пиво|0401201100"_s, u"пиво|2203000000"_s, u"Ґрунт|3101"_s}));
        QCOMPARE(rows.at(2).id, ids.at(1));
        QCOMPARE(references.uktZedRecords().at(2), (QPair<QString, QString>{u"пив"_s, u"0401201100"_s}));

        rows[0].name = u"Хліб"_s;
        references.save(rows.at(0));
        references.removeAbbreviation(ids.at(0));
        read.clear();
        for (const AbbreviationRow &row : references.abbreviationRows())
            read << row.name;
        QCOMPARE(read, (QStringList{u"Beer"_s, u"Пиво"_s, u"Хліб"_s, u"Ґрунт"_s}));
    }

    void codesAsStored()
    {
        QTemporaryDir dir;
        Database db;
        BothEngines::openEmpty(db, dir);
        ReferenceRepository references(db);
        const qint64 first = references.add(UktZedCodeRow{0, u"0401201100"_s});
        const qint64 second = references.add(UktZedCodeRow{0, u"1905"_s});
        QVERIFY(first != second);
        db.exec(u"INSERT INTO tb_type (type) VALUES ('пиво'), ('хліб')"_s);
        QCOMPARE(references.uktZedCodes(), (QStringList{u"0401201100"_s, u"1905"_s}));
        QCOMPARE(references.goodsTypes(), (QStringList{u"пиво"_s, u"хліб"_s}));
        references.save(UktZedCodeRow{first, u"2203"_s});
        references.removeCode(second);
        const QList<UktZedCodeRow> rows = references.codeRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, first);
        QCOMPARE(rows.first().kf, u"2203"_s);
    }
};

QTEST_GUILESS_MAIN(TestReferenceRepository)
#include "tst_referencerepository.moc"
