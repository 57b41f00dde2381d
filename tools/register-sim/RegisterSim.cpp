/*
 * Serves a simulated register over HTTP on the loopback address. prepare must run before bind and
 * run: it loads goods from a file or a generated sample, builds the fiscal journal from the goods
 * taken and the seed, opens the request log and routes every method and path to handle. handle
 * logs each request, then applies the configured drop, delay, digest check and faults, and finally
 * answer, which dispatches by path. One mutex guards the request count, the log, the goods table,
 * the journal reads and the permitted addresses.
 */
#include "RegisterSim.h"

#include "JsonText.h"
#include "SampleGoods.h"

#include <algorithm>
#include <QDateTime>
#include <QThread>

#include <zlib.h>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QString unixNow()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

// A zlib stream (RFC 1950) without the length prefix that qCompress adds.
QByteArray packed(const QByteArray &text)
{
    // compressBound gives the largest possible output, and compress2 rewrites size to what it
    // actually wrote, so the buffer is shrunk to that.
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(text.constData()),
              uLong(text.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

RegisterSim::RegisterSim(const SimOptions &options)
    : m_options(options), m_digest(options.password.toUtf8(), options.algorithm.toLatin1()),
      m_goods(options.barcode)
{
}

bool RegisterSim::prepare(QString *error)
{
    QString goods;
    if (!m_options.goodsFile.isEmpty()) {
        QFile file(m_options.goodsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(m_options.goodsFile, file.errorString());
            return false;
        }
        goods = QString::fromUtf8(file.readAll());
    } else if (m_options.sampleGoods > 0) {
        goods = SampleGoods::json(m_options.sampleGoods, m_options.seed, m_options.barcode);
    }
    if (!goods.isEmpty()) {
        QString parseError;
        const JsonValue array = JsonValue::parse(goods, &parseError);
        if (!array.isArray()) {
            *error = QStringLiteral("the goods are not a JSON array: %1").arg(parseError);
            return false;
        }
        // A Replace on the empty table; any refused goods make prepare fail rather than start with
        // only part of the table.
        const QString refused = m_goods.write(GoodsTable::Write::Replace, array);
        if (refused != QLatin1String("[]")) {
            *error = QStringLiteral("goods refused: %1").arg(refused);
            return false;
        }
    }
    // With no goods taken, items is empty and the journal draws its own goods.
    m_journal = std::make_unique<FiscalJournal>(m_options.zReports, m_options.docsPerZ, m_options.seed,
                                                m_goods.items());
    if (!m_options.requestLog.isEmpty()) {
        m_log.setFileName(m_options.requestLog);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            *error = QStringLiteral("cannot write %1: %2").arg(m_options.requestLog, m_log.errorString());
            return false;
        }
    }
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    m_server.Get(".*", handler).Post(".*", handler).Put(".*", handler).Patch(".*", handler).Delete(".*", handler);
    m_server.set_payload_max_length(64 * 1024 * 1024);
    return true;
}

int RegisterSim::bind()
{
    // Port 0 binds any free port and returns it; a given port is returned on success and -1 on
    // failure.
    if (m_options.port == 0)
        return m_server.bind_to_any_port("127.0.0.1");
    return m_server.bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1;
}

void RegisterSim::run()
{
    m_server.listen_after_bind();
}

void RegisterSim::logRequest(const httplib::Request &req)
{
    std::string raw = RawCaptureServer::currentRawRequest();
    // What was read may run on into the next request; keep this one's bytes.
    const size_t headerEnd = raw.find("\r\n\r\n");
    // Keeps the header block and the parsed body length: with the blank line found at 196 and a
    // 20-byte body, 196 + 4 + 20 = 220 bytes stay.
    if (headerEnd != std::string::npos)
        raw.resize(std::min(raw.size(), headerEnd + 4 + req.body.size()));
    // Counted even when there is no log, because the drop-after setting works from this number.
    const int number = ++m_requests;
    if (!m_log.isOpen())
        return;
    m_log.write(QStringLiteral("--- request %1: %2 bytes\n").arg(number).arg(raw.size()).toLatin1());
    m_log.write(raw.data(), qint64(raw.size()));
    m_log.write("\n");
    m_log.flush();
}

void RegisterSim::handle(const httplib::Request &req, httplib::Response &res)
{
    int number;
    {
        QMutexLocker lock(&m_mutex);
        logRequest(req);
        // Read under the same lock as the increment, so each request gets its own number.
        number = m_requests;
    }
    // With dropAfter 3, requests 1 to 3 are answered and each later one has its connection closed
    // with no answer.
    if (m_options.dropAfter >= 0 && number > m_options.dropAfter) {
        RawCaptureServer::dropCurrentConnection();
        return;
    }
    if (m_options.delayMs > 0)
        QThread::msleep(m_options.delayMs);

    Answer a;
    if (!req.has_header("Authorization") ||
        !m_digest.accepts(QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.target),
                          QByteArray::fromStdString(req.get_header_value("Authorization")))) {
        a.status = 401;
        a.body = "401 Unauthorized";
        a.contentType = "text/html";
        std::string challenge = m_digest.challenge().toStdString();
        // Appends a second opaque of 1 MiB to the challenge header.
        if (m_options.hugeChallenge)
            challenge += ", opaque=\"" + std::string(1024 * 1024, 'o') + "\"";
        res.set_header("WWW-Authenticate", challenge);
    } else if (!faulted(req, a)) {
        a = answer(req);
    }
    res.status = a.status;
    const QString target = QString::fromStdString(req.target);
    // On a successful answer for a listed target or path, 40 headers of 64 KiB each, 2.5 MiB in
    // all.
    if (a.status == 200 &&
        (m_options.hugeHeader.contains(target) || m_options.hugeHeader.contains(QString::fromStdString(req.path))))
        for (int i = 0; i < 40; ++i)
            res.set_header("X-Filler-" + std::to_string(i), std::string(64 * 1024, 'f'));
    const bool trickle =
        m_options.trickle.contains(target) || m_options.trickle.contains(QString::fromStdString(req.path));
    if (a.status == 200 && trickle) {
        // Never idle long enough for a read time-out, never done.
        res.set_chunked_content_provider(a.contentType, [](size_t, httplib::DataSink &sink) {
            QThread::msleep(300);
            return sink.write(" ", 1);
        });
        return;
    }
    res.set_content(a.body.toStdString(), a.contentType);
}

bool RegisterSim::faulted(const httplib::Request &req, Answer &a) const
{
    const QString target = QString::fromStdString(req.target);
    const QString path = QString::fromStdString(req.path);
    auto listed = [&](const auto &set) { return set.contains(target) || set.contains(path); };
    if (listed(m_options.fail)) {
        // The status comes from the entry for the full target if there is one, else from the
        // path's entry.
        a.status = m_options.fail.value(target, m_options.fail.value(path));
        a.body = "simulated failure";
        a.contentType = "text/plain";
    } else if (listed(m_options.garbage)) {
        // A JSON text cut off partway, ending in raw bytes.
        a.body = QByteArray("{\"garbage\":[1,2,\"\xD0\xFF\xFE");
    } else if (listed(m_options.empty)) {
        a.body.clear();
    } else if (listed(m_options.bomb)) {
        // Packed once: packing 80 MiB takes the better part of a second.
        static const QByteArray bomb = packed(QByteArray(80 * 1024 * 1024, ' '));
        a.body = bomb;
        a.contentType = "application/octet-stream";
    } else if (listed(m_options.oversize)) {
        // A 65 MiB body of spaces.
        a.body = QByteArray(65 * 1024 * 1024, ' ');
    } else {
        return false;
    }
    return true;
}

RegisterSim::Answer RegisterSim::answer(const httplib::Request &req)
{
    const std::string &p = req.path;
    Answer a;
    // Only the goods table takes other methods; every GET below runs under the one lock.
    if (req.method != "GET") {
        if (p == "/cgi/tbl/PLU")
            return writeGoods(req);
        a.status = 405;
        a.body = "method not allowed";
        return a;
    }
    QMutexLocker lock(&m_mutex);
    if (p == "/cgi/status")
        a.body = utf8(QStringLiteral("{\"dev_state\":0,\"fsc\":1,\"time\":%1}").arg(unixNow()));
    else if (p == "/cgi/state")
        a.body = utf8(state());
    else if (p == "/cgi/dev_info")
        a.body = utf8(QStringLiteral("{\"dev_ver\":%1,\"dev_id\":%2}")
                          .arg(JsonText::quoted(m_options.model), JsonText::quoted(m_options.serial)));
    else if (p == "/cgi/tbl/PLU")
        a.body = utf8(m_goods.toJson());
    else if (p == "/cgi/tbl") {
        a.body = tableDump();
        a.contentType = "application/octet-stream";
    } else if (p == "/cgi/tbl/FDay") {
        // "s=" asks from the start; a value that is not a number counts as 0.
        const int from = std::max(0, QString::fromStdString(req.get_param_value("s")).toInt());
        // Without s, every day goes out as an array; s=2 gives the days after the second.
        a.body = utf8(m_journal->fiscalDays(req.has_param("s") ? from : -1));
    }
    else if (p == "/cgi/ejourn") {
        bool ok = false;
        // A missing or non-numeric Z fails toInt and an unknown number gives an empty text; both
        // answer 404.
        const QString journal = m_journal->journal(QString::fromStdString(req.get_param_value("Z")).toInt(&ok));
        if (!ok || journal.isEmpty()) {
            a.status = 404;
            a.body = "no such Z report";
        } else {
            a.body = utf8(journal);
        }
    } else if (p == "/cgi/tbl/Hdr")
        a.body = utf8(headerLines());
    else if (p == "/cgi/proc/register") {
        const QString address = QString::fromStdString(req.remote_addr);
        // The caller's address is added once; clear removes it, and whiteIP lists the addresses
        // numbered from 1 in the order they were added.
        if (req.has_param("clear"))
            m_permitted.removeAll(address);
        else if (!m_permitted.contains(address))
            m_permitted << address;
        a.body = "{}";
    } else if (p == "/cgi/tbl/whiteIP") {
        QStringList entries;
        for (qsizetype i = 0; i < m_permitted.size(); ++i)
            entries << QStringLiteral("{\"id\":%1,\"IP\":%2}").arg(i + 1).arg(JsonText::quoted(m_permitted[i]));
        a.body = utf8(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']'));
    } else {
        a.status = 404;
        a.body = "not found";
    }
    return a;
}

RegisterSim::Answer RegisterSim::writeGoods(const httplib::Request &req)
{
    // The register performs the method the override names; the request itself is a POST.
    std::string method = req.get_header_value("X-HTTP-Method-Override");
    // Without an override the request's own method is used.
    if (method.empty())
        method = req.method;
    Answer a;
    GoodsTable::Write mode;
    if (method == "POST")
        mode = GoodsTable::Write::Add;
    else if (method == "PATCH")
        mode = GoodsTable::Write::Change;
    else if (method == "PUT")
        mode = GoodsTable::Write::Replace;
    else {
        a.status = 405;
        a.body = "method not allowed";
        return a;
    }
    QString error;
    const JsonValue goods = JsonValue::parse(QString::fromUtf8(req.body.data(), qsizetype(req.body.size())), &error);
    // A body that is not a JSON array is refused whole with 400, before the table is locked.
    if (!goods.isArray()) {
        a.status = 400;
        a.body = utf8(QStringLiteral("{\"err\":{\"e\":%1,\"f\":\"\"}}")
                          .arg(JsonText::quoted(QStringLiteral("not a JSON array: ") + error)));
        return a;
    }
    QMutexLocker lock(&m_mutex);
    a.body = utf8(m_goods.write(mode, goods));
    return a;
}

QString RegisterSim::state() const
{
    QStringList messages;
    for (const QString &m : m_options.messages)
        messages << QStringLiteral("{\"e\":%1}").arg(JsonText::quoted(m));
    const QString serial = QStringLiteral("\"serial\":") + JsonText::quoted(m_options.serial);
    QStringList members{QStringLiteral("\"model\":") + JsonText::quoted(m_options.model)};
    // serialLast moves the serial from right after the model to the end of the object.
    if (!m_options.serialLast)
        members << serial;
    members << QStringLiteral("\"time\":") + unixNow()
            << QStringLiteral("\"err\":[") + messages.join(QLatin1Char(',')) + QLatin1Char(']');
    if (m_options.serialLast)
        members << serial;
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QByteArray RegisterSim::tableDump() const
{
    QString plu = QStringLiteral("{\"name\":\"PLU\",\"fields\":[\"Code\",\"Name\",\"Price\",\"Dep\",\"Grp\",\"Tax\","
                                 "\"Qty\",\"Flg\"");
    // BarCode is listed only on a register built with barcodes, as check accepts only then; the
    // whole description goes out zlib-packed.
    if (m_options.barcode)
        plu += QStringLiteral(",\"BarCode\"");
    plu += QStringLiteral(",\"UktZed\"]}");
    const QByteArray text = utf8(
        QStringLiteral("{\"tables\":[") + plu +
        QStringLiteral(",{\"name\":\"Hdr\",\"fields\":[\"id\",\"Param\",\"Line\"]},"
                       "{\"name\":\"FDay\",\"fields\":[\"id\",\"valid\",\"Date\",\"STax0\",\"STax1\",\"STax2\","
                       "\"STax3\",\"STax4\",\"SRet0\",\"SRet1\",\"SRet2\",\"SRet3\",\"SRet4\",\"NChk\",\"NRet\"]},"
                       "{\"name\":\"whiteIP\",\"fields\":[\"id\",\"IP\"]}]}"));
    return packed(text);
}

QString RegisterSim::headerLines() const
{
    QStringList records;
    // Header lines are numbered from 1 in configured order, each with Param 0.
    for (qsizetype i = 0; i < m_options.headerLines.size(); ++i)
        records << QStringLiteral("{\"id\":%1,\"Param\":0,\"Line\":%2}")
                       .arg(i + 1)
                       .arg(JsonText::quoted(m_options.headerLines[i]));
    return QLatin1Char('[') + records.join(QLatin1Char(',')) + QLatin1Char(']');
}
