/*
 * Runs the register simulator as a child process and records it in the register list, so the
 * program can reach it at a local address like any listed register.
 */
#include "app/main/DemoRegister.h"

#include "db/repositories/RegisterRepository.h"

#include <QDir>

QStringList DemoRegister::arguments()
{
    // Options come as name and value pairs; "--header-line" appears twice, once for each header
    // line.
    return {QStringLiteral("--serial"),       QString::fromLatin1(Serial),
            QStringLiteral("--password"),     QString::fromLatin1(Password),
            QStringLiteral("--model"),        QStringLiteral("MG-07.03"),
            QStringLiteral("--sample-goods"), QStringLiteral("300"),
            QStringLiteral("--z-reports"),    QStringLiteral("7"),
            QStringLiteral("--docs-per-z"),   QStringLiteral("25"),
            QStringLiteral("--seed"),         QStringLiteral("2026"),
            QStringLiteral("--message"),      QStringLiteral("Демонстраційний режим"),
            QStringLiteral("--header-line"),  QStringLiteral("ТОВ «Демо-Маркет»"),
            QStringLiteral("--header-line"),  QStringLiteral("м. Київ, вул. Зразкова, 1")};
}

bool DemoRegister::start(const QString &folder)
{
    return m_process.start(QDir(folder).filePath(QStringLiteral("orneta-register-sim")), arguments());
}

QString DemoRegister::address() const
{
    // The port is taken from the process at each call, so address() and enterInto belong after a
    // successful start().
    return QStringLiteral("127.0.0.1:%1").arg(m_process.port());
}

void DemoRegister::enterInto(Database &database) const
{
    RegisterRepository registers(database);
    const QString serial = QString::fromLatin1(Serial);
    std::optional<RegisterRow> row = registers.find(serial);
    // When no row has the demo serial, a new row is built with id 0 and empty fields; an existing
    // row keeps its other fields and only ip and pass are replaced before it is saved over.
    RegisterRow demo = row.value_or(RegisterRow{0, serial, {}, {}, {}});
    // The port changes from run to run; the row keeps pointing at this run's simulator.
    demo.ip = address();
    demo.pass = QString::fromLatin1(Password);
    if (row)
        registers.save(demo);
    else
        registers.add(demo);
}
