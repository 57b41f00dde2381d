#include "cli/RegisterCommands.h"

#include "cli/CliCommand.h"
#include "cli/EachRegister.h"
#include "db/repositories/RegisterRepository.h"
#include "register/ClearGoodsTable.h"
#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"
#include "register/RegisterHeader.h"

#include <cstdio>

namespace RegisterCommands
{
namespace
{
void printValue(const char *name, const QString &value)
{
    std::printf("%s = %s\n", name, value.toUtf8().constData());
}
} // namespace

bool check(CliRun &run)
{
    if (EachRegister::isMany(run)) {
        QList<RegisterTarget> targets;
        if (!EachRegister::chosen(run, &targets))
            return false;
        EachRegister::run(run, targets, [](CommandContext &context, const RegisterTarget &target) {
            if (!answersAsListed(context, target))
                return QString();
            const Session &session = context.session;
            return QString(session.modelText + QLatin1Char('\t') + session.statusText.trimmed());
        });
        return !run.failed();
    }
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    bool linkFailed = false;
    QString serial;
    const bool checked = checkRegister(context, target, &linkFailed, &serial);
    // The window leaves the labels as they were; a script must learn that nothing was read.
    if (!linkFailed && serial.isEmpty())
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Состояние РРО по адресу %1 не прочитано\n%2")
                                    .arg(target.ip, checked
                                                        ? QStringLiteral("в ответе /cgi/state нет заводского номера")
                                                        : QStringLiteral("пустой ответ на /cgi/status")));
    const Session &session = run.session;
    printValue("Label1", session.modelText);
    printValue("Label3", session.serialText);
    printValue("LabelStat", session.statusText);
    printValue("RegisterSerial", session.RegisterSerial);
    return checked && !serial.isEmpty();
}

bool registerComputer(CliRun &run)
{
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    ::registerComputer(context, target);
    return true;
}

bool unregisterComputer(CliRun &run)
{
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    cancelComputerRegistration(context, target);
    return true;
}

bool header(CliRun &run)
{
    RegisterTarget target;
    if (!run.listedRegister(&target))
        return false;
    RegisterRepository registers(*run.database());
    CommandContext context = run.context();
    readRegisterHeader(context, target, [&registers, &target](const QString &inf) {
        RegisterRow row = *registers.find(target.zn);
        row.inf = inf;
        registers.save(row);
    });
    return true;
}

bool clearGoods(CliRun &run)
{
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    clearGoodsTable(context, target);
    return true;
}

} // namespace RegisterCommands
