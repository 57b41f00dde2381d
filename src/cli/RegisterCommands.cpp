/*
 * Command-line forms of the register link actions: checking a register's state, registering the
 * computer or cancelling its registration, reading the header into the register list, and clearing
 * the register's goods table. Most commands take the register from run.registerTarget. header
 * needs a listed register because it saves into that register's row. check alone also handles
 * several registers through EachRegister, and for one register it prints the panel fields after
 * the check.
 */
#include "cli/RegisterCommands.h"

#include "cli/CliCommand.h"
#include "cli/EachRegister.h"
#include "db/repositories/RegisterRepository.h"
#include "register/ClearGoodsTable.h"
#include "register/PcRegistration.h"
#include "register/RegisterCheck.h"
#include "register/RegisterHeader.h"
#include "register/RegisterPanel.h"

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
        // Each register gets its own panel. A register that does not answer as listed gives empty
        // text, and EachRegister counts it as failed only if the check recorded an error in its
        // prompts.
        EachRegister::run(run, targets, [](CommandContext &context, const RegisterTarget &target) {
            RegisterPanel panel;
            CheckResult check;
            if (!answersAsListed(context, target, {}, &check))
                return QString();
            panel.take(check.state);
            // Model and trimmed message, joined by a tab, so each summary line reads serial, model
            // and message.
            return QString(panel.model + QLatin1Char('\t') + panel.message.trimmed());
        });
        return !run.failed();
    }
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    RegisterPanel panel;
    // The panel is changed only through these callbacks, so the values printed below are whatever
    // the check left in it.
    const CheckResult checked = checkRegister(
        context, target, {[&panel] { panel.checking(); }, [&panel](const RegisterState &state) { panel.take(state); }});
    // The window leaves the labels as they were; a script must learn that nothing was read.
    if (checked.outcome != CheckResult::LinkFailed && checked.serial().isEmpty())
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Состояние РРО по адресу %1 не прочитано\n%2")
                                    .arg(target.ip, checked.read()
                                                        ? QStringLiteral("в ответе /cgi/state нет заводского номера")
                                                        : QStringLiteral("пустой ответ на /cgi/status")));
    // All four values are printed even when the check failed, so a script sees the panel as the
    // window would show it.
    printValue("Label1", panel.model);
    printValue("Label3", panel.serial);
    printValue("LabelStat", panel.message);
    printValue("RegisterSerial", panel.foundSerial);
    // Success needs both a read and a serial. For example, a register whose /cgi/state answer
    // holds no serial returns false after the message above.
    return checked.read() && !checked.serial().isEmpty();
}

bool registerComputer(CliRun &run)
{
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    ::registerComputer(context, target);
    // Returns true whatever the register answered; a failure shows only through the prompts.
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
    // The header is read first and the row fetched afterwards, so the saved row keeps every other
    // field as stored and changes only inf.
    const QString inf = readRegisterHeader(context, target);
    RegisterRow row = *registers.find(target.zn);
    row.inf = inf;
    registers.save(row);
    return true;
}

bool clearGoods(CliRun &run)
{
    RegisterTarget target;
    if (!run.registerTarget(&target))
        return false;
    CommandContext context = run.context();
    clearGoodsTable(context, target);
    // Like register and unregister, this returns true whatever the register answered.
    return true;
}

} // namespace RegisterCommands
