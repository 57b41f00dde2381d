#include "cli/CliCommand.h"

#include "db/TForm2.h"

CliRun::CliRun(const QMap<QString, QString> &options_) : options(options_) {}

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
