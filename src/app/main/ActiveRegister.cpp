/*
 * Reads registers out of qry_zn as RegisterTarget values built from the zn, ip and pass fields, in
 * that order.
 */
#include "app/main/ActiveRegister.h"

#include "db/TForm2.h"

namespace ActiveRegister {

RegisterTarget current(const TForm2 &data)
{
    // Only the data set's current row is read.
    const DataSet &zn = *data.qry_zn;
    return {zn.text(QStringLiteral("zn")), zn.text(QStringLiteral("ip")), zn.text(QStringLiteral("pass"))};
}

QList<RegisterTarget> listed(const TForm2 &data)
{
    const DataSet &registers = *data.qry_zn;
    // Field positions are looked up once, before the loop; each row then yields its three values
    // by position, and an empty set gives an empty list.
    const int zn = registers.fieldIndex(QStringLiteral("zn")), ip = registers.fieldIndex(QStringLiteral("ip")),
              pass = registers.fieldIndex(QStringLiteral("pass"));
    QList<RegisterTarget> listed;
    for (int row = 0; row < registers.rowCount(); ++row)
        listed.append({registers.valueAt(row, zn).toString(), registers.valueAt(row, ip).toString(),
                       registers.valueAt(row, pass).toString()});
    return listed;
}

} // namespace ActiveRegister
