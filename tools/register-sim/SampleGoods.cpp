/*
 * Builds the JSON text of a generated goods table, drawing every field from one SeededRandom so
 * that the same count, seed and barcode setting always give the same text. Each goods object is
 * assembled as a string, with JsonText helpers formatting the quoted name, the price and the
 * quantity, and optional BarCode and UktZed keys are appended before the object is closed.
 */
#include "SampleGoods.h"

#include "JsonText.h"
#include "SeededRandom.h"

#include <QStringList>

namespace SampleGoods {

QString json(int count, quint64 seed, bool barcodes)
{
    static const QStringList kinds{
        QStringLiteral("Хліб"),   QStringLiteral("Батон"),   QStringLiteral("Молоко"), QStringLiteral("Кефір"),
        QStringLiteral("Сир"),    QStringLiteral("Масло"),   QStringLiteral("Яйця"),   QStringLiteral("Цукор"),
        QStringLiteral("Борошно"), QStringLiteral("Рис"),    QStringLiteral("Гречка"), QStringLiteral("Чай"),
        QStringLiteral("Кава"),   QStringLiteral("Сік"),     QStringLiteral("Вода"),   QStringLiteral("Печиво"),
        QStringLiteral("Ковбаса"), QStringLiteral("Яблука"), QStringLiteral("Банани"), QStringLiteral("Цукерки")};
    static const QStringList kindsOf{QStringLiteral("класичний"), QStringLiteral("домашній"),
                                     QStringLiteral("фермерський"), QStringLiteral("преміум"),
                                     QStringLiteral("\"Зоря\""), QStringLiteral("1 кг"), QStringLiteral("0,5 л")};
    // The seed is combined with a fixed constant before use; the draws below happen in a fixed
    // order, so moving or adding one changes every later goods.
    SeededRandom random(seed ^ 0x5A17u);
    QStringList objects;
    for (int code = 1; code <= count; ++code) {
        // Appending the code keeps names distinct even when the kind and variety repeat.
        const QString name = kinds[random.between(0, kinds.size() - 1)] + QLatin1Char(' ') +
                             kindsOf[random.between(0, kindsOf.size() - 1)] + QLatin1Char(' ') +
                             QString::number(code);
        // About one goods in five is weighed: Flg 1 and a quantity from 1 to 50000, while the
        // others get a multiple of 1000 from 0 to 200000, both passed to JsonText::quantity.
        const bool weighed = random.percent(20);
        QString object = QStringLiteral("{\"Code\":%1,\"Name\":%2,\"Price\":%3,\"Dep\":%4,\"Grp\":%5,\"Tax\":%6,"
                                        "\"Qty\":%7,\"Flg\":%8")
                             .arg(code)
                             .arg(JsonText::quoted(name), JsonText::money(random.between(50, 99999)))
                             .arg(random.between(1, 4))
                             .arg(random.between(1, 20))
                             .arg(random.percent(70) ? 1 : random.between(0, 4))
                             .arg(JsonText::quantity(weighed ? random.between(1, 50000) : random.between(0, 200) * 1000))
                             .arg(weighed ? 1 : 0);
        // The && skips the percent draw when barcodes are off, so the same seed gives different
        // later goods with and without barcodes. A barcode is 482 followed by ten zero-padded
        // digits, thirteen digits in all.
        if (barcodes && random.percent(60))
            object += QStringLiteral(",\"BarCode\":482%1").arg(random.between(0, 9999999999), 10, 10, QLatin1Char('0'));
        if (random.percent(50))
            object += QStringLiteral(",\"UktZed\":%1").arg(random.between(100000000, 9999999999));
        objects << object + QLatin1Char('}');
    }
    // With count 0 or less the loop never runs and the result is "[]".
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace SampleGoods
