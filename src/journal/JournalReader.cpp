#include "journal/JournalReader.h"

#include "core/AppError.h"
#include "db/TForm2.h"
#include "journal/JournalStore.h"
#include "register/AnswerText.h"
#include "register/RegisterError.h"
#include "register/RegisterLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

const QString DocumentsStatement = QStringLiteral("select * from tb_ch WHERE z=:z and zn=:zn");

// The highest value of `column` among the active register's documents.
qint64 highestOfRegister(TForm2 &data, const QString &column)
{
    DataSet lookup(QStringLiteral("qry_ch_top"), data.con_tb);
    lookup.setSql(QStringLiteral("SELECT * FROM tb_ch WHERE zn=:zn ORDER BY %1 DESC LIMIT 1").arg(column));
    lookup.setParam(QStringLiteral("zn"), data.qry_zn->text(QStringLiteral("zn")));
    lookup.open();
    return lookup.isEmpty() ? 0 : lookup.integer(column);
}

// Each Z report is stored in a transaction of its own (a savepoint), but they
// reach the disk together about once a second: a disk sync per Z report takes
// longer than reading it. What is stored is committed however the loop ends; a
// power failure loses at most the last second, which the next download reads again.
class GroupCommit
{
public:
    explicit GroupCommit(Database &database) : m_database(database)
    {
        m_database.begin();
        m_sinceCommit.start();
    }
    ~GroupCommit()
    {
        try {
            if (m_database.inTransaction())
                m_database.commit();
        } catch (const AppError &) {
            m_database.rollback();
        }
    }
    void commitWhenDue()
    {
        if (m_sinceCommit.elapsed() < 1000)
            return;
        m_database.commit();
        m_database.begin();
        m_sinceCommit.restart();
    }

private:
    Database &m_database;
    QElapsedTimer m_sinceCommit;
};

} // namespace

RegisterTarget JournalReader::activeRegister(TForm2 &data)
{
    const DataSet &zn = *data.qry_zn;
    return {zn.text(QStringLiteral("zn")), zn.text(QStringLiteral("ip")), zn.text(QStringLiteral("pass"))};
}

qint64 JournalReader::latestZ(const QString &answer)
{
    static const QRegularExpression pattern(
        QStringLiteral("\"id\":(.*?),\"valid\":1,\"Date\":(.*?),\"STax0\":(.*?),\"STax1\":(.*?),\"STax2\":(.*?),"
                       "\"STax3\":(.*?),\"STax4\":(.*?),\"SRet0\":(.*?),\"SRet1\":(.*?),\"SRet2\":(.*?),"
                       "\"SRet3\":(.*?),\"SRet4\":(.*?),\"NChk\":(.*?),\"NRet\":(.*?)}"),
        QRegularExpression::DotMatchesEverythingOption);
    qint64 latest = 0;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(answer)) {
        bool ok = false;
        latest = match.captured(1).toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("Ответ РРО не разобран: номер Z-отчёта %1").arg(match.captured(1)));
    }
    return latest;
}

qint64 JournalReader::lastReadZ(TForm2 &data) { return highestOfRegister(data, QStringLiteral("z")); }
qint64 JournalReader::lastStoredDocument(TForm2 &data) { return highestOfRegister(data, QStringLiteral("di_chek")); }

JournalReader::Outcome JournalReader::Button1Click(const QString &startingNumber)
{
    m_context.session.JournalStopRequest = false;
    m_data.qry_zn->setSql(QStringLiteral("select * from tb_zn"));
    m_data.qry_zn->open();
    const RegisterTarget target = activeRegister(m_data);
    std::unique_ptr<RegisterClient> client = httpsetup(m_context, target);
    QCoreApplication::processEvents();

    m_context.log.append(QStringLiteral("Get запрос /cgi/tbl/FDay?s=-1"));
    QString days;
    try {
        days = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/FDay?s=-1")));
    } catch (const RegisterError &) {
        m_context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Нет связи с РРО. Проверте настройки"));
        return LinkFailed;
    }
    client.reset();
    m_context.log.append(QStringLiteral("ответ РРО:"));
    const qint64 latest = latestZ(days);

    qint64 lastRead = lastReadZ(m_data);
    const qint64 lastStored = lastStoredDocument(m_data);
    m_data.qry_ch->setSql(DocumentsStatement);
    m_data.qry_ch->open();
    m_data.qry_ch->sortBy(QStringLiteral("di_chek ASC"));

    bool ok = false;
    const qint64 start = startingNumber.toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("\"С отчёта №\": \"%1\" не число").arg(startingNumber));
    if (start > lastRead)
        lastRead = start - 1;

    JournalStore store(m_data, m_context.log);
    GroupCommit group(m_data.con_tb);
    for (qint64 z = lastRead + 1; z <= latest; ++z) {
        if (m_context.session.JournalStopRequest)
            return Stopped;
        client = httpsetup(m_context, target);
        m_caption(QStringLiteral("чтение Z- %1").arg(z));
        const QString path = QStringLiteral("/cgi/ejourn?Z=%1").arg(z);
        m_context.log.append(QStringLiteral("Get запрос ") + path);
        QString answer;
        if (!guardedExchange(m_context, [&] { answer = DecodeAnswerText(client->RegisterGet(path)); }))
            return LinkFailed;
        client.reset();
        if (answer.isEmpty())
            return EmptyAnswer;
        m_context.log.append(QStringLiteral("ответ РРО:"));
        m_context.log.append(answer);
        m_context.log.append(QStringLiteral(" "));
        store.ParseEjourn_Z(answer, lastStored);
        group.commitWhenDue();
        // The Z report is stored whole: now the window may repaint and "Стоп" be pressed.
        QCoreApplication::processEvents();
    }

    m_data.qry_z->first();
    m_data.qry_z->last();
    m_caption(QStringLiteral("Обновить"));
    m_context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("завершено"));
    return Completed;
}
