#include "cli/CliCommand.h"
#include "core/AppError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

namespace
{
enum ExitStatus { Success = 0, Failed = 1, WrongUsage = 2 };

void printLine(const QString &text)
{
    // One line each, whatever the text holds.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = text;
    line.replace(lineBreaks, QStringLiteral(" "));
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int usage(const QString &problem)
{
    std::fprintf(stderr, "%s\nUsage: orneta-cli [--db PATH] COMMAND [OPTIONS]\n", problem.toUtf8().constData());
    for (const CliCommand &command : cliCommands())
        std::fprintf(stderr, "  %s\n", command.usage.toUtf8().constData());
    return WrongUsage;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList words;
    QMap<QString, QString> options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1String("--"))) {
            words.append(args[i]);
            continue;
        }
        // Options may stand before or after the command words.
        if (i + 1 >= args.size())
            return usage(QStringLiteral("Option %1 needs a value").arg(args[i]));
        options.insert(args[i].mid(2), args[i + 1]);
        ++i;
    }
    const CliCommand *command = nullptr;
    for (const CliCommand &c : cliCommands())
        if (c.words == words)
            command = &c;
    if (!command)
        return usage(words.isEmpty() ? QStringLiteral("No command given")
                                     : QStringLiteral("Unknown command: %1").arg(words.join(QLatin1Char(' '))));
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        if (!globalOptions().contains(it.key()) && !command->options.contains(it.key()))
            return usage(QStringLiteral("Unknown option --%1").arg(it.key()));
    for (const QString &name : command->options)
        if (!options.contains(name))
            return usage(QStringLiteral("Missing option --%1 for: %2").arg(name, command->usage));

    CliRun run(options);
    QObject::connect(&run.log, &ActivityLog::lineAppended, &app, printLine);
    run.prompts.onPrompt = [](const RecordingPrompts::Prompt &prompt) {
        if (prompt.kind == RecordingPrompts::Prompt::Message)
            printLine(prompt.caption + QStringLiteral(": ") + prompt.text);
    };
    try {
        command->run(run);
    } catch (const AppError &error) {
        run.prompts.message(QStringLiteral("Ошибка"), error.text());
    }
    for (const RecordingPrompts::Prompt &shown : run.prompts.messages())
        if (shown.caption == QStringLiteral("Ошибка") || shown.caption == QStringLiteral("Тевалор"))
            return Failed;
    return Success;
}
