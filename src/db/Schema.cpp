#include "db/Schema.h"

using namespace Qt::StringLiterals;

namespace Schema
{

namespace
{
// Dates are stored as local ISO text; the declared type DATETIME tells the data
// sets to read them as date-times.
const QStringList createTables = {
    QStringLiteral("CREATE TABLE tb_zn (id_zn INTEGER PRIMARY KEY AUTOINCREMENT, zn VARCHAR(20), ip VARCHAR(20),"
                   " pass VARCHAR(20), inf VARCHAR(255))"),
    QStringLiteral("CREATE TABLE tb_z (id_zn INTEGER PRIMARY KEY AUTOINCREMENT, zn VARCHAR(255), z INTEGER,"
                   " data_z DATETIME, NChk INTEGER, NRet INTEGER,"
                   " STax0 VARCHAR(20), STax1 VARCHAR(20), STax2 VARCHAR(20), STax3 VARCHAR(20), STax4 VARCHAR(20),"
                   " SRet0 VARCHAR(20), SRet1 VARCHAR(20), SRet2 VARCHAR(20), SRet3 VARCHAR(20), SRet4 VARCHAR(20))"),
    QStringLiteral("CREATE TABLE tb_ch (id_ch INTEGER PRIMARY KEY AUTOINCREMENT, di_chek INTEGER, type_ch VARCHAR(20),"
                   " data_ch DATETIME, z INTEGER, sum_ch VARCHAR(20), sum_ch2 VARCHAR(20), sum_ch3 VARCHAR(20),"
                   " sum_ch4 VARCHAR(20), sum_ch5 VARCHAR(20), zn VARCHAR(20), sum_disc VARCHAR(20))"),
    QStringLiteral("CREATE TABLE tb_pr (pr INTEGER PRIMARY KEY AUTOINCREMENT, di_pr DOUBLE, di_chek INTEGER,"
                   " data_pr DATETIME, code_pr VARCHAR(32), name_pr VARCHAR(60), qty_pr DOUBLE, price_pr DOUBLE,"
                   " sum_pr DOUBLE, tax_pr VARCHAR(32), zn VARCHAR(20))"),
    // The reference tables get keys of their own so that their rows can be edited.
    QStringLiteral("CREATE TABLE tb_k (id_k INTEGER PRIMARY KEY AUTOINCREMENT, name_pr VARCHAR(30), type VARCHAR(30),"
                   " kf DOUBLE)"),
    QStringLiteral("CREATE TABLE tb_kf (id_kf INTEGER PRIMARY KEY AUTOINCREMENT, kf DOUBLE)"),
    QStringLiteral("CREATE TABLE tb_type (id_type INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(255))"),
    QStringLiteral("CREATE INDEX ix_z_zn ON tb_z (zn, z)"),
    QStringLiteral("CREATE INDEX ix_ch_zn ON tb_ch (zn, z)"),
    QStringLiteral("CREATE INDEX ix_ch_di ON tb_ch (zn, di_chek)"),
    QStringLiteral("CREATE INDEX ix_pr_zn ON tb_pr (zn, di_chek)"),
    QStringLiteral("CREATE INDEX ix_pr_name ON tb_pr (name_pr)"),
    QStringLiteral("CREATE INDEX ix_k_name ON tb_k (name_pr)"),
};

// Each Z report and document stored once. Older builds could store a journal
// twice when two downloads of a register ran at once: the copies go, the first
// row of each stays, then the keys make a repeated insert a no-op. A copy that
// differs from the first (the same Z report or document read by another build)
// has no room beside it under the keys either; the log counts those apart. A document's
// goods lines have no number of their own (two lines of one receipt may be
// alike), but each copy of a document brought its whole block of lines after
// it: of a document stored n times, the first 1/n of its lines in the order
// stored are one whole set.
const QStringList uniqueJournalRows = {
    QStringLiteral("DELETE FROM tb_pr WHERE pr IN ("
                   " SELECT pr FROM ("
                   "  SELECT p.pr, c.copies,"
                   "   ROW_NUMBER() OVER (PARTITION BY p.zn, p.di_chek ORDER BY p.pr) AS n,"
                   "   COUNT(*) OVER (PARTITION BY p.zn, p.di_chek) AS lines"
                   "  FROM tb_pr p JOIN ("
                   "   SELECT zn, di_chek, COUNT(*) AS copies FROM tb_ch"
                   "   WHERE type_ch IS NOT 'Z отчёт' AND type_ch IS NOT 'нет данных'"
                   "   GROUP BY zn, di_chek HAVING COUNT(*) > 1 AND COUNT(DISTINCT z) = 1"
                   "  ) c ON c.zn = p.zn AND c.di_chek = p.di_chek)"
                   " WHERE lines % copies = 0 AND n > lines / copies)"),
    QStringLiteral("DELETE FROM tb_ch WHERE zn IS NOT NULL AND z IS NOT NULL AND di_chek IS NOT NULL"
                   " AND id_ch NOT IN (SELECT MIN(id_ch) FROM tb_ch GROUP BY zn, z, di_chek)"),
    QStringLiteral("DELETE FROM tb_z WHERE zn IS NOT NULL AND z IS NOT NULL"
                   " AND id_zn NOT IN (SELECT MIN(id_zn) FROM tb_z GROUP BY zn, z)"),
    // The keys serve the look-ups of the indexes they replace.
    QStringLiteral("DROP INDEX IF EXISTS ix_z_zn"),
    QStringLiteral("DROP INDEX IF EXISTS ix_ch_zn"),
    // A document's number alone is not its key: the Z-report mark takes the
    // number after the last document, which the next Z report's first document
    // bears too, and every empty Z report has its "нет данных" row numbered 0.
    QStringLiteral("CREATE UNIQUE INDEX ux_z ON tb_z (zn, z)"),
    QStringLiteral("CREATE UNIQUE INDEX ux_ch ON tb_ch (zn, z, di_chek)"),
};

// Version 3: the history of the goods writes. A write of a register (tb_write)
// and the goods it sent (tb_write_pr): a row per changed field with its old and
// new value (a new goods has no old values), one row without a field for a
// goods sent unchanged. Fields are named by the register's keys ("Price").
const QStringList addWriteHistory = {
    QStringLiteral("CREATE TABLE tb_write (id_write INTEGER PRIMARY KEY AUTOINCREMENT, zn VARCHAR(20),"
                   " data_write DATETIME, source VARCHAR(255), changed_only INTEGER, sent INTEGER,"
                   " unchanged INTEGER)"),
    QStringLiteral("CREATE TABLE tb_write_pr (id_write_pr INTEGER PRIMARY KEY AUTOINCREMENT, id_write INTEGER,"
                   " code_pr VARCHAR(32), name_pr VARCHAR(128), state VARCHAR(20), field VARCHAR(20),"
                   " old_value VARCHAR(255), new_value VARCHAR(255), refused VARCHAR(32))"),
    QStringLiteral("CREATE INDEX ix_write_zn ON tb_write (zn, data_write)"),
    QStringLiteral("CREATE INDEX ix_write_pr ON tb_write_pr (id_write)"),
};

// Version 4: UKT ZED codes as text, so that a code keeps every digit as typed
// (0401201100 is not 401201100). A code stored earlier as a number becomes its
// decimal text: a whole number without decimals, no leading zero guessed; a
// coefficient of the Order 49 summary (tb_k) keeps its fraction. SQLite
// cannot change a column's type: each table is copied into a new one.
QString codeAsText(const char *column)
{
    return QStringLiteral("CASE WHEN typeof(%1) = 'real' AND %1 = CAST(%1 AS INTEGER)"
                          " THEN CAST(CAST(%1 AS INTEGER) AS TEXT) ELSE CAST(%1 AS TEXT) END")
        .arg(QLatin1String(column));
}

const QStringList uktZedCodesAsText = {
    QStringLiteral("CREATE TABLE tb_k_text (id_k INTEGER PRIMARY KEY AUTOINCREMENT, name_pr VARCHAR(30),"
                   " type VARCHAR(30), kf VARCHAR(32))"),
    QStringLiteral("INSERT INTO tb_k_text (id_k, name_pr, type, kf) SELECT id_k, name_pr, type, %1 FROM tb_k")
        .arg(codeAsText("kf")),
    QStringLiteral("DROP TABLE tb_k"),
    QStringLiteral("ALTER TABLE tb_k_text RENAME TO tb_k"),
    QStringLiteral("CREATE INDEX ix_k_name ON tb_k (name_pr)"),
    QStringLiteral("CREATE TABLE tb_kf_text (id_kf INTEGER PRIMARY KEY AUTOINCREMENT, kf VARCHAR(32))"),
    QStringLiteral("INSERT INTO tb_kf_text (id_kf, kf) SELECT id_kf, %1 FROM tb_kf").arg(codeAsText("kf")),
    QStringLiteral("DROP TABLE tb_kf"),
    QStringLiteral("ALTER TABLE tb_kf_text RENAME TO tb_kf"),
};
// The tables of the latest file schema, with their keys, in the server's types.
// Texts are unbounded there: the server would refuse a text longer than a
// declared length, where the file keeps it. Texts compare and sort by their
// bytes (collation "C"), as the file's do, whatever the server's default
// collation: the grids, reports and exports come in the same order from both.
const QStringList createServerTables = {
    QStringLiteral("CREATE TABLE tb_zn (id_zn bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " zn text COLLATE \"C\", ip text COLLATE \"C\", pass text COLLATE \"C\", inf text COLLATE \"C\")"),
    QStringLiteral("CREATE TABLE tb_z (id_zn bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " zn text COLLATE \"C\", z bigint, data_z timestamp(0), NChk bigint, NRet bigint,"
                   " STax0 numeric, STax1 numeric, STax2 numeric, STax3 numeric, STax4 numeric,"
                   " SRet0 numeric, SRet1 numeric, SRet2 numeric, SRet3 numeric, SRet4 numeric)"),
    QStringLiteral("CREATE TABLE tb_ch (id_ch bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, di_chek bigint,"
                   " type_ch text COLLATE \"C\", data_ch timestamp(0), z bigint, sum_ch numeric, sum_ch2 numeric,"
                   " sum_ch3 numeric, sum_ch4 numeric, sum_ch5 numeric, zn text COLLATE \"C\", sum_disc numeric)"),
    QStringLiteral("CREATE TABLE tb_pr (pr bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, di_pr double precision,"
                   " di_chek bigint, data_pr timestamp(0), code_pr text COLLATE \"C\", name_pr text COLLATE \"C\","
                   " qty_pr double precision, price_pr double precision, sum_pr double precision,"
                   " tax_pr text COLLATE \"C\", zn text COLLATE \"C\")"),
    QStringLiteral("CREATE TABLE tb_k (id_k bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " name_pr text COLLATE \"C\", type text COLLATE \"C\", kf text COLLATE \"C\")"),
    QStringLiteral("CREATE TABLE tb_kf (id_kf bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " kf text COLLATE \"C\")"),
    QStringLiteral("CREATE TABLE tb_type (id_type bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " type text COLLATE \"C\")"),
    QStringLiteral("CREATE TABLE tb_write (id_write bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " zn text COLLATE \"C\", data_write timestamp(0), source text COLLATE \"C\","
                   " changed_only integer, sent integer, unchanged integer)"),
    QStringLiteral("CREATE TABLE tb_write_pr (id_write_pr bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                   " id_write bigint, code_pr text COLLATE \"C\", name_pr text COLLATE \"C\", state text COLLATE \"C\","
                   " field text COLLATE \"C\", old_value text COLLATE \"C\", new_value text COLLATE \"C\","
                   " refused text COLLATE \"C\")"),
    QStringLiteral("CREATE UNIQUE INDEX ux_z ON tb_z (zn, z)"),
    QStringLiteral("CREATE UNIQUE INDEX ux_ch ON tb_ch (zn, z, di_chek)"),
    QStringLiteral("CREATE INDEX ix_ch_di ON tb_ch (zn, di_chek)"),
    QStringLiteral("CREATE INDEX ix_pr_zn ON tb_pr (zn, di_chek)"),
    QStringLiteral("CREATE INDEX ix_pr_name ON tb_pr (name_pr)"),
    QStringLiteral("CREATE INDEX ix_k_name ON tb_k (name_pr)"),
    QStringLiteral("CREATE INDEX ix_write_zn ON tb_write (zn, data_write)"),
    QStringLiteral("CREATE INDEX ix_write_pr ON tb_write_pr (id_write)"),
    // The functions the program's statements call, as SqlFunctions adds them
    // to a file's connection. contains_text: `part` anywhere in `value`, in
    // any case (Unicode case rules of ICU, whatever the server's locale), no
    // character of `part` special.
    QStringLiteral("CREATE FUNCTION contains_text(value text, part text) RETURNS boolean LANGUAGE sql IMMUTABLE"
                   " PARALLEL SAFE AS $$ SELECT coalesce(strpos(lower(value COLLATE \"und-x-icu\"),"
                   " lower(part COLLATE \"und-x-icu\")) > 0, false) $$"),
    // text_number: a text as a number the way the file reads one: its leading
    // number, 0 when it starts with none.
    QStringLiteral("CREATE FUNCTION text_number(value text) RETURNS double precision LANGUAGE sql IMMUTABLE"
                   " PARALLEL SAFE AS $$ SELECT coalesce(substring(value FROM"
                   " '^\\s*([-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?)')::double precision,"
                   " CASE WHEN value IS NULL THEN NULL ELSE 0 END) $$"),
};
} // namespace

const QList<Table> &tables()
{
    static const QList<Table> all = {
        {QStringLiteral("tb_zn"), {u"id_zn"_s, u"zn"_s, u"ip"_s, u"pass"_s, u"inf"_s}},
        {QStringLiteral("tb_z"),
         {u"id_zn"_s, u"zn"_s, u"z"_s, u"data_z"_s, u"NChk"_s, u"NRet"_s, u"STax0"_s, u"STax1"_s, u"STax2"_s,
          u"STax3"_s, u"STax4"_s, u"SRet0"_s, u"SRet1"_s, u"SRet2"_s, u"SRet3"_s, u"SRet4"_s}},
        {QStringLiteral("tb_ch"),
         {u"id_ch"_s, u"di_chek"_s, u"type_ch"_s, u"data_ch"_s, u"z"_s, u"sum_ch"_s, u"sum_ch2"_s, u"sum_ch3"_s,
          u"sum_ch4"_s, u"sum_ch5"_s, u"zn"_s, u"sum_disc"_s}},
        {QStringLiteral("tb_pr"),
         {u"pr"_s, u"di_pr"_s, u"di_chek"_s, u"data_pr"_s, u"code_pr"_s, u"name_pr"_s, u"qty_pr"_s, u"price_pr"_s,
          u"sum_pr"_s, u"tax_pr"_s, u"zn"_s}},
        {QStringLiteral("tb_k"), {u"id_k"_s, u"name_pr"_s, u"type"_s, u"kf"_s}},
        {QStringLiteral("tb_kf"), {u"id_kf"_s, u"kf"_s}},
        {QStringLiteral("tb_type"), {u"id_type"_s, u"type"_s}},
        {QStringLiteral("tb_write"),
         {u"id_write"_s, u"zn"_s, u"data_write"_s, u"source"_s, u"changed_only"_s, u"sent"_s, u"unchanged"_s},
         3},
        {QStringLiteral("tb_write_pr"),
         {u"id_write_pr"_s, u"id_write"_s, u"code_pr"_s, u"name_pr"_s, u"state"_s, u"field"_s, u"old_value"_s,
          u"new_value"_s, u"refused"_s},
         3},
    };
    return all;
}

const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps = {createTables, uniqueJournalRows, addWriteHistory, uktZedCodesAsText};
    return steps;
}

const QList<QStringList> &serverMigrations()
{
    static const QList<QStringList> steps = {createServerTables};
    return steps;
}

} // namespace Schema
