#pragma once

#include "core/Json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// The register's goods (PLU) table. Values are kept as the JSON text they were
// written with, so a price written as 12.50 is answered as 12.50. Goods it
// cannot take are refused one by one with an "err" object naming the field.
class GoodsTable {
public:
    enum class Write { Add, Change, Replace };

    // What the journal generator needs of a goods.
    struct Item {
        QString code; // JSON text
        QString name;
        qint64 priceHundredths = 0;
        int tax = 0;
    };

    explicit GoodsTable(bool barcodes) : m_barcodes(barcodes) {}

    // Applies a write of a JSON array of goods objects and returns the answer:
    // a JSON array of the refused goods, "[]" when all were taken.
    QString write(Write mode, const JsonValue &goods);
    // The whole table as a JSON array, ordered by code; "Code" comes first.
    QString toJson() const;
    QList<Item> items() const;
    qsizetype size() const { return m_goods.size(); }

    // The keys in the order the register writes them.
    static const QStringList &keyOrder();

private:
    using Fields = QHash<QString, QString>;
    // The refused field's name and why, or an empty name when the object is fine.
    std::pair<QString, QString> check(const JsonValue &object, bool partial) const;

    bool m_barcodes;
    QMap<qint64, Fields> m_goods;
};
