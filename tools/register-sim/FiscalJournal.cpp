/*
 * Builds a register's fiscal days and their journals once, in the constructor, from one
 * SeededRandom, so every draw is taken in a fixed order; fiscalDays and journal then only read the
 * stored texts. For each day, DayWriter turns draws into cash, refund and sale document bodies and
 * adds the receipts' sums by tax group into a Totals. That Totals then becomes both the day's
 * closing Z1 document and its fiscal-day record. Goods come from the given list or, when it is
 * empty, from fallbackGoods, whose draws come from the same generator before any document.
 */
#include "FiscalJournal.h"

#include "JsonText.h"
#include "SeededRandom.h"

#include <array>

namespace {

using JsonText::money;

// The goods of a register without a goods table of its own.
QList<GoodsTable::Item> fallbackGoods(SeededRandom &random)
{
    // Forty goods with codes 1 to 40, prices drawn between 100 and 50000 hundredths and tax groups
    // 0 to 4; these draws use the shared generator, so the documents drawn after them depend on
    // them too.
    QList<GoodsTable::Item> goods;
    for (int code = 1; code <= 40; ++code)
        goods.append({QString::number(code), QStringLiteral("Товар %1").arg(code), random.between(100, 50000),
                      int(random.between(0, 4))});
    return goods;
}

// Per-day sums in hundredths, indexed by tax group 0 to 4, and the receipt counts that both the Z1
// document and the fiscal-day record carry.
struct Totals {
    std::array<qint64, 5> sales{};
    std::array<qint64, 5> returns{};
    int saleReceipts = 0;
    int returnReceipts = 0;
};

class DayWriter {
public:
    DayWriter(SeededRandom &random, const QList<GoodsTable::Item> &goods) : m_random(random), m_goods(goods) {}

    // One goods line item ({"S":{...}}); adds its sum to `byTax`.
    QString goodsLine(std::array<qint64, 5> &byTax, qint64 &total)
    {
        const GoodsTable::Item &item = m_goods[m_random.between(0, m_goods.size() - 1)];
        // Quantity in thousandths: when percent(25) holds, a fractional amount from 100 to 2500;
        // otherwise 1, 2 or 3 whole units, written as 1000 to 3000.
        const qint64 qty = m_random.percent(25) ? m_random.between(100, 2500) : m_random.between(1, 3) * 1000;
        // Rounds half up to whole hundredths: qty 1500 at price 1250 gives (1875000 + 500) / 1000
        // = 1875, that is 18.75.
        const qint64 sum = (qty * item.priceHundredths + 500) / 1000;
        // The clamp keeps a tax value outside 0 to 4 from indexing past the array.
        byTax[std::clamp(item.tax, 0, 4)] += sum;
        total += sum;
        return QStringLiteral("{\"S\":{\"code\":%1,\"name\":%2,\"qty\":%3,\"price\":%4,\"sum\":%5,\"tax\":%6}}")
            .arg(item.code, JsonText::quoted(item.name), JsonText::quantity(qty), money(item.priceHundredths),
                 money(sum))
            .arg(item.tax);
    }

    QString sale(Totals &totals)
    {
        QStringList items;
        qint64 total = 0;
        const int lines = int(m_random.between(1, 5));
        std::array<qint64, 5> byTax{};
        for (int i = 0; i < lines; ++i)
            items << goodsLine(byTax, total);
        if (total > 100 && m_random.percent(30)) {
            // At least one hundredth, else 1 to 10 percent of the total: a total of 1875 at 10
            // percent gives 187.
            const qint64 discount = std::max<qint64>(1, total * m_random.between(1, 10) / 100);
            items << QStringLiteral("{\"D\":{\"sum\":%1}}").arg(money(discount));
            total -= discount;
            // The discount lowers the turnover of the first taxed group that can carry it.
            for (qint64 &group : byTax)
                if (group >= discount) {
                    group -= discount;
                    break;
                }
        }
        // Form 1 when percent(60) holds, else 2 to 5. A split needs a total of at least 2 so that
        // both parts get at least one hundredth, and the two payments always add up to the total.
        const int form = m_random.percent(60) ? 1 : int(m_random.between(2, 5));
        if (form != 1 && total > 1 && m_random.percent(35)) {
            const qint64 cash = m_random.between(1, total - 1);
            items << QStringLiteral("{\"P\":{\"no\":1,\"sum\":%1}}").arg(money(cash));
            items << QStringLiteral("{\"P\":{\"no\":%1,\"sum\":%2}}").arg(form).arg(money(total - cash));
        } else {
            items << QStringLiteral("{\"P\":{\"no\":%1,\"sum\":%2}}").arg(form).arg(money(total));
        }
        // The receipt's groups are added only now, after any discount has been taken off them.
        for (int t = 0; t < 5; ++t)
            totals.sales[t] += byTax[t];
        ++totals.saleReceipts;
        return QStringLiteral("\"F\":[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    QString refund(Totals &totals)
    {
        QStringList items;
        qint64 total = 0;
        const int lines = int(m_random.between(1, 2));
        for (int i = 0; i < lines; ++i)
            items << goodsLine(totals.returns, total);
        items << QStringLiteral("{\"P\":{\"no\":1,\"sum\":%1}}").arg(money(total));
        ++totals.returnReceipts;
        return QStringLiteral("\"R\":[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    QString cash(bool in)
    {
        // Whole units from 10.00 to 500.00; neither cash in nor cash out changes the Totals.
        const qint64 sum = m_random.between(10, 500) * 100;
        return QStringLiteral("\"IO\":[{\"IO\":{\"sum\":%1}}]").arg(money(in ? sum : -sum));
    }

private:
    SeededRandom &m_random;
    const QList<GoodsTable::Item> &m_goods;
};

QString fiscalDayRecord(int id, qint64 date, const Totals &t)
{
    QString text = QStringLiteral("{\"id\":%1,\"valid\":1,\"Date\":%2").arg(id).arg(date);
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral(",\"STax%1\":%2").arg(i).arg(money(t.sales[i]));
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral(",\"SRet%1\":%2").arg(i).arg(money(t.returns[i]));
    return text + QStringLiteral(",\"NChk\":%1,\"NRet\":%2}").arg(t.saleReceipts).arg(t.returnReceipts);
}

} // namespace

FiscalJournal::FiscalJournal(int zReports, int docsPerZ, quint64 seed, const QList<GoodsTable::Item> &goods)
{
    SeededRandom random(seed);
    const QList<GoodsTable::Item> catalogue = goods.isEmpty() ? fallbackGoods(random) : goods;
    DayWriter writer(random, catalogue);
    qint64 documentNumber = 0;
    for (int z = 1; z <= zReports; ++z) {
        // Each day opens at 08:00 and closes 13 hours later, counted in seconds from FirstDay plus
        // one day per report.
        const qint64 opening = FirstDay + qint64(z - 1) * 86400 + 8 * 3600;
        const qint64 closing = opening + 13 * 3600;
        Totals totals;
        QStringList documents;
        for (int d = 0; d < docsPerZ; ++d) {
            // Documents are spread evenly over the first twelve hours, plus up to 59 seconds, so
            // all fall before closing: with 10 documents, document 5 comes 43200 * 5 / 10 = 21600
            // s after opening.
            const qint64 time = opening + (closing - opening - 3600) * d / std::max(1, docsPerZ) +
                                random.between(0, 59);
            // Of 100 equal draws, 0 to 5 give cash in, 6 to 9 cash out, 10 to 17 a return and 18
            // to 99 a sale.
            const int kind = int(random.between(0, 99));
            const QString body = kind < 6    ? writer.cash(true)
                                 : kind < 10 ? writer.cash(false)
                                 : kind < 18 ? writer.refund(totals)
                                             : writer.sale(totals);
            documents << QStringLiteral("{\"DI\":%1,\"datetime\":%2,%3}").arg(++documentNumber).arg(time).arg(body);
        }
        // An empty day has nothing, not even its report, in the journal.
        if (docsPerZ > 0) {
            // The Z report uses up a document number, so the next day's first DI is two above the
            // last receipt.
            ++documentNumber;
            documents << QStringLiteral("{\"datetime\":%1,\"Z1\":{\"no\":%2,\"NChk\":%3,\"NRet\":%4}}")
                             .arg(closing)
                             .arg(z)
                             .arg(totals.saleReceipts)
                             .arg(totals.returnReceipts);
        }
        // Days are appended in order, so Z report z is at index z - 1, which journal relies on.
        m_days.append({fiscalDayRecord(z, closing, totals),
                       QStringLiteral("{\"Z\":%1,\"ejourn\":[").arg(z) + documents.join(QLatin1Char(',')) +
                           QStringLiteral("]}")});
    }
}

QString FiscalJournal::fiscalDays(int after) const
{
    QStringList records;
    // A negative after starts from the first day; after = 2 yields days 3 onward, the entries at
    // index 2 and up.
    for (qsizetype i = std::max(0, after); i < m_days.size(); ++i)
        records << m_days[i].record;
    if (records.isEmpty())
        return QStringLiteral("{}");
    // A single record goes out bare only when after is not negative, so -1 with one day still
    // gives a one-element array.
    if (records.size() == 1 && after >= 0)
        return records.first();
    return QLatin1Char('[') + records.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString FiscalJournal::journal(int z) const
{
    return z >= 1 && z <= m_days.size() ? m_days[z - 1].journal : QString();
}
