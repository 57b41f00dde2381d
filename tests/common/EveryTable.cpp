#include "EveryTable.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"

using namespace Qt::StringLiterals;

namespace EveryTable
{

Dump dump(Database &database)
{
    Dump tables;
    for (const Schema::Table &table : Schema::tables()) {
        Statement rows(database, u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(table.columns.join(u", "_s), table.name,
                                                                        table.columns.first()));
        QStringList lines;
        while (rows.step()) {
            QStringList values;
            for (int c = 0; c < table.columns.size(); ++c) {
                const QVariant value = rows.value(c);
                switch (value.typeId()) {
                case QMetaType::UnknownType:
                    values << u"NULL"_s;
                    break;
                case QMetaType::LongLong:
                    values << u"i:"_s + QString::number(value.toLongLong());
                    break;
                case QMetaType::Double:
                    values << u"d:"_s + QString::number(value.toDouble(), 'g', 17);
                    break;
                default:
                    values << u"t:"_s + value.toString();
                }
            }
            lines << values.join(u'|');
        }
        tables.insert(table.name, lines);
    }
    return tables;
}

void fill(Database &db)
{
    Transaction transaction(db);
    db.exec(u"INSERT INTO tb_zn (id_zn, zn, ip, pass, inf) VALUES (3, 'SN1', '10.0.0.1:8080', :pass, :inf),"
            " (9, 'SN2', NULL, '', NULL)"_s,
            {{u"pass"_s, u"p'w\"1"_s}, {u"inf"_s, u"ТОВ \"Кава\"\nвул. Шевченка, 5; O'Neil"_s}});
    db.exec(u"INSERT INTO tb_z (id_zn, zn, z, data_z, NChk, NRet, STax0, STax1, STax2, STax3, STax4, SRet0, SRet1,"
            " SRet2, SRet3, SRet4) VALUES (4, 'SN1', 1, '2024-03-01 23:59:58', 12, 0, '12.50', '-0.10', '0.00',"
            " '123456789012.34', NULL, '1.5', NULL, NULL, NULL, '0'),"
            " (40, 'SN1', 2, '2024-12-31 00:00:00', NULL, 3, '0.01', NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
            " NULL, NULL)"_s);
    db.exec(u"INSERT INTO tb_ch (id_ch, di_chek, type_ch, data_ch, z, sum_ch, sum_ch2, sum_ch3, sum_ch4, sum_ch5, zn,"
            " sum_disc) VALUES (5, 101, 'Чек продажи', '2024-03-01 10:15:07', 1, '39.50', '0.00', NULL, NULL, NULL,"
            " 'SN1', '-2.00'), (6, 102, 'Z отчёт', '2024-03-01 23:59:58', 1, NULL, NULL, NULL, NULL, NULL, 'SN1',"
            " NULL), (77, 0, 'нет данных', NULL, 2, NULL, NULL, NULL, NULL, NULL, 'SN1', NULL)"_s);
    db.exec(u"INSERT INTO tb_pr (pr, di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, tax_pr, zn)"
            " VALUES (7, 1, 101, '2024-03-01 10:15:07', '0401201100', :name, 0.1, 39.5, 3.95, 'А', 'SN1'),"
            " (1000, 2.5, 101, '2024-03-01 10:15:07', '5', '', 1e-7, 123456.789, NULL, NULL, 'SN1')"_s,
            {{u"name"_s, u"Сир \"Звенигора\" 'O'Neil' \\ %_"_s}});
    db.exec(u"INSERT INTO tb_k (id_k, name_pr, type, kf) VALUES (2, 'Пиво', '2203', '0.5')"_s);
    db.exec(u"INSERT INTO tb_kf (id_kf, kf) VALUES (5, '0401201100')"_s);
    db.exec(u"INSERT INTO tb_type (id_type, type) VALUES (6, 'Молочні')"_s);
    db.exec(u"INSERT INTO tb_write (id_write, zn, data_write, source, changed_only, sent, unchanged)"
            " VALUES (8, 'SN1', '2024-03-02 08:00:00', 'таблица', 1, 3, 0)"_s);
    db.exec(u"INSERT INTO tb_write_pr (id_write_pr, id_write, code_pr, name_pr, state, field, old_value, new_value,"
            " refused) VALUES (11, 8, '5', 'Масло', 'изменён', 'Price', '38.00', '39.50', NULL)"_s);
    transaction.commit();
}

} // namespace EveryTable
