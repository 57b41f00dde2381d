#include "cli/RegistersCommands.h"

#include "cli/CliCommand.h"
#include "db/RegisterList.h"
#include "db/TForm2.h"

#include <cstdio>

namespace RegistersCommands
{

// Serial number and address, tab-separated; the password is never printed.
bool list(CliRun &run)
{
    TForm2 *data = run.data();
    if (!data)
        return false;
    DataSet &registers = *data->qry_zn;
    for (registers.first(); !registers.eof(); registers.next()) {
        const QString line =
            registers.text(QStringLiteral("zn")) + QLatin1Char('\t') + registers.text(QStringLiteral("ip"));
        std::printf("%s\n", line.toUtf8().constData());
    }
    return true;
}

bool add(CliRun &run)
{
    TForm2 *data = run.data();
    if (!data)
        return false;
    CommandContext context = run.context();
    return RegisterList::add(*data, context, run.option(QStringLiteral("zn")), run.option(QStringLiteral("ip")),
                             run.option(QStringLiteral("password")));
}

bool remove(CliRun &run)
{
    TForm2 *data = run.data();
    if (!data)
        return false;
    CommandContext context = run.context();
    return RegisterList::remove(*data, context, run.option(QStringLiteral("zn")));
}

} // namespace RegistersCommands
