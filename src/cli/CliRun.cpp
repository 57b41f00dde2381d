/*
 * Holds one command-line run's options, log, prompts and start folder, and opens its database on
 * demand. The open is tried once, on the first database() call, and its outcome is remembered.
 * Failures are shown through the recording prompts instead of thrown, and failed() scans those
 * messages afterwards to set the exit status.
 */
#include "cli/CliCommand.h"

#include "core/AppError.h"
#include "db/Database.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseSettings.h"
#include "db/repositories/RegisterList.h"
#include "register/RegisterTarget.h"

#include <QDir>

// databasePath() reads only options, which the class declares before start, so options is already
// set when start is built.
CliRun::CliRun(const QMap<QString, QString> &options_, const QStringList &arguments_)
    : options(options_), arguments(arguments_), start(StartInfo::at(QDir::currentPath(), databasePath()))
{
    // Commands that never open the database still write files: none of them
    // may be the database of the run.
    DatabaseFile::protect(databasePath());
}

CliRun::~CliRun() = default;

QString CliRun::databasePath() const
{
    // A server's run keeps its settings (orneta.ini) where a file's would be.
    const QString db = option(QStringLiteral("db"));
    return db.isEmpty() || ServerUrl::isServerUrl(db) ? DatabaseFile::defaultPath() : db;
}

std::optional<ServerUrl> CliRun::server() const
{
    return DatabaseSettings::chosenServer(option(QStringLiteral("db")), start.databaseFile);
}

Database *CliRun::database()
{
    // A failed open stays null on later calls, with no second attempt or message.
    if (m_triedDatabase)
        return m_database.get();
    m_triedDatabase = true;
    std::optional<ServerUrl> server;
    try {
        server = this->server();
    } catch (const AppError &error) {
        prompts.message(QStringLiteral("Ошибка"), error.text());
        return nullptr;
    }
    // Kept only if open succeeds; on a throw it is destroyed and m_database stays null.
    auto database = std::make_unique<Database>();
    try {
        if (server)
            database->open(*server);
        else
            database->open(start.databaseFile, &log);
        m_database = std::move(database);
    } catch (const AppError &error) {
        if (server) // "Сервер базы данных недоступен: …", or what went wrong on it
            prompts.message(QStringLiteral("Ошибка"), error.text());
        else // the data module's own words for a database that does not open
            prompts.message(QStringLiteral("Тевалор"), QStringLiteral("Ошибка Базы данных (MS Access)"));
    }
    return m_database.get();
}

bool CliRun::registerTarget(RegisterTarget *target)
{
    // --ip takes precedence over --zn: the target comes from the options as given, --zn possibly
    // empty, with no list lookup or database.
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
    Database *db = database();
    if (!db)
        return false;
    RegisterRepository registers(*db);
    CommandContext c = context();
    const std::optional<RegisterRow> row = RegisterList::listed(registers, c, option(QStringLiteral("zn")));
    if (!row)
        return false;
    *target = {row->zn, row->ip, row->pass};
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
    // Only the two error captions count; information messages do not affect the status.
    for (const RecordingPrompts::Prompt &shown : prompts.messages())
        if (shown.caption == QStringLiteral("Ошибка") || shown.caption == QStringLiteral("Тевалор"))
            return true;
    return false;
}
