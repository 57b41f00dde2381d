#include "cli/CliCommand.h"

#include "db/RegisterList.h"
#include "db/TForm2.h"
#include "journal/JournalReader.h"
#include "register/RegisterTarget.h"

CliRun::CliRun(const QMap<QString, QString> &options_, const QStringList &arguments_)
    : options(options_), arguments(arguments_)
{
}

CliRun::~CliRun() = default;

TForm2 *CliRun::data()
{
    if (!m_tried) {
        m_tried = true;
        auto data = std::make_unique<TForm2>();
        const QString path =
            hasOption(QStringLiteral("db")) ? option(QStringLiteral("db")) : TForm2::defaultDatabasePath();
        if (data->openAtStart(path, prompts))
            m_data = std::move(data);
    }
    return m_data.get();
}

bool CliRun::registerTarget(RegisterTarget *target)
{
    if (hasOption(QStringLiteral("ip"))) {
        *target = {option(QStringLiteral("zn")), option(QStringLiteral("ip")), option(QStringLiteral("password"))};
        return true;
    }
    if (!hasOption(QStringLiteral("zn"))) {
        prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Не указан РРО: нужен --zn или --ip с --password"));
        return false;
    }
    return listedRegister(target);
}

bool CliRun::listedRegister(RegisterTarget *target)
{
    TForm2 *registers = data();
    CommandContext c = context();
    if (!registers || !RegisterList::choose(*registers, c, option(QStringLiteral("zn"))))
        return false;
    *target = JournalReader::activeRegister(*registers);
    return true;
}

bool CliRun::dateOption(const QString &name, const QDate &otherwise, QDate *date)
{
    if (!hasOption(name)) {
        *date = otherwise;
        return true;
    }
    *date = QDate::fromString(option(name), QStringLiteral("dd-MM-yy")).addYears(100);
    if (date->isValid())
        return true;
    prompts.message(QStringLiteral("Ошибка"), QStringLiteral("--%1 %2: нужна дата ДД-ММ-ГГ").arg(name, option(name)));
    return false;
}

bool CliRun::failed() const
{
    for (const RecordingPrompts::Prompt &shown : prompts.messages())
        if (shown.caption == QStringLiteral("Ошибка") || shown.caption == QStringLiteral("Тевалор"))
            return true;
    return false;
}
