#include "cli/CliCommand.h"
#include "core/AppError.h"
#include "core/Formats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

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

void printUsage(FILE *out)
{
    std::fprintf(out, "Usage: orneta-cli [--db PATH] COMMAND [OPTIONS]\n");
    for (const CliCommand &command : cliCommands())
        std::fprintf(out, "  %s\n", command.usage.toUtf8().constData());
}

int usage(const QString &problem)
{
    std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
    printUsage(stderr);
    return WrongUsage;
}

// The command whose words begin `words`, the rest being its arguments.
const CliCommand *commandOf(const QStringList &words)
{
    for (const CliCommand &c : cliCommands())
        if (words.size() == c.words.size() + c.arguments && words.mid(0, c.words.size()) == c.words)
            return &c;
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    // The words are needed before the application object: a command that draws
    // gets a GUI one.
    QStringList words;
    QMap<QString, QString> options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            printUsage(stdout);
            return Success;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            words.append(arg);
            continue;
        }
        // Options may stand before or after the command words.
        if (flagOptions().contains(arg.mid(2))) {
            options.insert(arg.mid(2), QString());
            continue;
        }
        if (i + 1 >= argc)
            return usage(QStringLiteral("Option %1 needs a value").arg(arg));
        options.insert(arg.mid(2), QString::fromLocal8Bit(argv[i + 1]));
        ++i;
    }
    const CliCommand *command = commandOf(words);
    if (!command)
        return usage(words.isEmpty() ? QStringLiteral("No command given")
                                     : QStringLiteral("Unknown command: %1").arg(words.join(QLatin1Char(' '))));
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        if (!globalOptions().contains(it.key()) && !command->options.contains(it.key()) &&
            !command->optional.contains(it.key()))
            return usage(QStringLiteral("Unknown option --%1").arg(it.key()));
    for (const QString &name : command->options)
        if (!options.contains(name))
            return usage(QStringLiteral("Missing option --%1 for: %2").arg(name, command->usage));

    std::unique_ptr<QCoreApplication> app;
    if (command->draws) {
        // Reports are drawn into files only: no display is needed unless one is asked for.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The formats the window runs with, whatever the user's locale: register
    // numbers such as "12.50" read the same, dates print the same.
    Formats::applyBackupFormats();
    Formats::applyRunningFormats();

    CliRun run(options, words.mid(command->words.size()));
    QObject::connect(&run.log, &ActivityLog::lineAppended, app.get(), printLine);
    run.prompts.onPrompt = [](const RecordingPrompts::Prompt &prompt) {
        if (prompt.kind == RecordingPrompts::Prompt::Message)
            printLine(prompt.caption + QStringLiteral(": ") + prompt.text);
    };
    try {
        command->run(run);
    } catch (const AppError &error) {
        run.prompts.message(QStringLiteral("Ошибка"), error.text());
    }
    return run.failed() ? Failed : Success;
}
