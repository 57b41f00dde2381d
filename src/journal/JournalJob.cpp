#include "journal/JournalJob.h"

#include "core/AppError.h"
#include "db/TForm2.h"
#include "journal/JournalReader.h"
#include "journal/JournalStore.h"
#include "register/AnswerText.h"
#include "register/RegisterCheck.h"
#include "register/RegisterError.h"
#include "register/RegisterLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QtConcurrent>

JournalJob::JournalJob(CommandContext context, TForm2 &data, QObject *parent)
    : QObject(parent), m_context(context), m_data(data)
{
    connect(&m_watcher, &QFutureWatcher<FetchResult>::finished, this, [this] { fetched(m_watcher.result()); });
}

// A request still out on the worker ends on its own: it holds only its client.
JournalJob::~JournalJob() = default;

void JournalJob::Button2Click()
{
    if (m_running)
        return;
    m_running = true;
    m_outcome = NotRun;
    Q_EMIT runningChanged(true);
    try {
        start();
    } catch (...) {
        finish(Failed);
        throw;
    }
}

void JournalJob::start()
{
    const RegisterTarget target = JournalReader::activeRegister(m_data);
    httpsetup(m_context, target);
    checkRegister(m_context, target);
    QCoreApplication::processEvents();
    checkRegister(m_context, target);
    QCoreApplication::processEvents();

    m_data.qry_zn->setSql(QStringLiteral("select * from tb_zn"));
    m_data.qry_zn->open();
    const QString zn = m_data.qry_zn->text(QStringLiteral("zn"));
    DataSet &z = *m_data.qry_z;
    m_highestStoredZ = 0;
    if (!z.isEmpty()) {
        z.last();
        m_highestStoredZ = z.integer(QStringLiteral("z"));
    }
    if (zn.isEmpty() || zn != m_context.session.RegisterSerial) {
        finish(SerialMismatch);
        return;
    }

    // The client is prepared here, on the UI thread (it reads the register row and
    // logs); only the exchange itself runs on the worker.
    std::shared_ptr<RegisterClient> client = httpsetup(m_context, JournalReader::activeRegister(m_data));
    m_context.log.append(QStringLiteral("Get запрос /cgi/tbl/FDay?s= %1").arg(m_highestStoredZ));
    const QString path = QStringLiteral("/cgi/tbl/FDay?s=%1").arg(m_highestStoredZ);
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [client, path] {
        FetchResult result;
        try {
            result.answer = DecodeAnswerText(client->RegisterGet(path));
        } catch (const RegisterError &) {
            result.linkFailed = true;
        }
        return result;
    }));
}

void JournalJob::fetched(const FetchResult &result)
{
    if (result.linkFailed) {
        reportLinkFailure(m_context);
        finish(LinkFailed);
        return;
    }
    try {
        if (result.answer == QLatin1String("{}")) {
            // Nothing new on the register; still read what the stored journal lacks,
            // such as a Z report whose storing failed last time.
            if (JournalReader::lastReadZ(m_data) >= m_highestStoredZ) {
                m_context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("нет данных"));
                finish(NoData);
                return;
            }
        } else {
            store(result.answer);
        }
        read();
    } catch (const std::exception &e) {
        const QString text = QString::fromStdString(e.what());
        m_context.log.append(text);
        m_context.prompts.message(QStringLiteral("Ошибка"), QStringLiteral("КЛЭФ не сохранён: ") + text);
        finish(Failed);
    }
}

void JournalJob::store(const QString &answer)
{
    m_context.log.append(QStringLiteral("mAX z%1").arg(m_highestStoredZ));
    m_context.log.append(QStringLiteral("ответ РРО:"));
    m_context.log.append(answer);
    JournalStore(m_data, m_context.log).ParseComplJson_Z(answer, m_highestStoredZ);
}

void JournalJob::read()
{
    JournalReader reader(m_context, m_data, [this](const QString &caption) { setCaption(caption); });
    switch (reader.Button1Click(startingNumber)) {
    case JournalReader::Completed: finish(Completed); break;
    case JournalReader::Stopped: finish(Stopped); break;
    case JournalReader::LinkFailed: finish(LinkFailed); break;
    case JournalReader::EmptyAnswer: finish(EmptyAnswer); break;
    }
}

void JournalJob::Button8Click()
{
    m_context.session.JournalStopRequest = true;
    setCaption(QStringLiteral("Обновить"));
    m_data.qry_ch->sortBy(QStringLiteral("di_chek ASC"));
}

void JournalJob::runAndWait()
{
    QEventLoop loop;
    connect(this, &JournalJob::finished, &loop, &QEventLoop::quit);
    Button2Click();
    if (m_running)
        loop.exec();
}

void JournalJob::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT updateCaptionChanged(caption);
}

void JournalJob::finish(Outcome outcome)
{
    m_outcome = outcome;
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished();
}
