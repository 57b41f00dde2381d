#include "db/Schema.h"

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
} // namespace

const QList<Table> &tables()
{
    static const QList<Table> all = {
        {QStringLiteral("tb_zn"), {"id_zn", "zn", "ip", "pass", "inf"}},
        {QStringLiteral("tb_z"),
         {"id_zn", "zn", "z", "data_z", "NChk", "NRet", "STax0", "STax1", "STax2", "STax3", "STax4", "SRet0", "SRet1",
          "SRet2", "SRet3", "SRet4"}},
        {QStringLiteral("tb_ch"),
         {"id_ch", "di_chek", "type_ch", "data_ch", "z", "sum_ch", "sum_ch2", "sum_ch3", "sum_ch4", "sum_ch5", "zn",
          "sum_disc"}},
        {QStringLiteral("tb_pr"),
         {"pr", "di_pr", "di_chek", "data_pr", "code_pr", "name_pr", "qty_pr", "price_pr", "sum_pr", "tax_pr", "zn"}},
        {QStringLiteral("tb_k"), {"id_k", "name_pr", "type", "kf"}},
        {QStringLiteral("tb_kf"), {"id_kf", "kf"}},
        {QStringLiteral("tb_type"), {"id_type", "type"}},
    };
    return all;
}

const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps = {createTables};
    return steps;
}

} // namespace Schema
