#include "db/RestoreCommand.h"

#include "core/AppError.h"
#include "core/Session.h"
#include "db/BackupSettings.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseRestore.h"
#include "db/TForm2.h"

#include <QDir>

namespace RestoreCommand
{

void restoreDatabase(CommandContext &context, TForm2 &form2, const std::function<void()> &restart)
{
    const QString inUse = form2.con_tb.path();
    for (DataSet *dataSet : {form2.qry_kf, form2.qry_type, form2.qry_f, form2.qry_k, form2.qry_pr, form2.qry_ch,
                             form2.qry_z, form2.qry_zn})
        dataSet->close();
    form2.con_tb.close();

    const QDir start(context.session.StartDir);
    const QString archive =
        context.prompts.openFileName(QStringLiteral("Восстановить БД"), start.filePath(QStringLiteral("bazes/Arch")),
                                     QStringLiteral("Архивы (*.zip)"), QStringLiteral("*.*"));
    if (archive.isEmpty())
        return; // the views stay empty until the next start
    // The restored file replaces the database in use, the one the next start opens.
    const QString databaseFile = inUse.isEmpty() ? DatabaseFile::defaultPath() : inUse;
    try {
        DatabaseRestore::restore(archive, databaseFile, BackupSettings::archivePassword(databaseFile));
    } catch (const AppError &e) {
        context.prompts.message(QStringLiteral("Ошибка"), e.text());
        if (!inUse.isEmpty())
            form2.openAtStart(inUse, context.prompts);
        return;
    }
    restart();
}

} // namespace RestoreCommand
