#include "goods/GoodsRead.h"

#include "core/AppError.h"
#include "core/Json.h"
#include "core/Session.h"
#include "core/WaitWithoutInput.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWire.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

namespace GoodsRead {
namespace {

constexpr int FillRows = 15000;
// Rows handed to the window's thread at a time: the fill of 10,000 goods is
// then a few dozen queued calls, not one per cell.
constexpr int BlockRows = 500;

// What the fill job hands over to the window's thread, in the order made.
struct FillHandOver {
    struct Block {
        int firstRow = 0;
        QList<QStringList> rows;
        qsizetype counter = 0;
        bool last = false; // the job went through the whole array
    };

    QMutex mutex;
    QList<Block> pending;
    QPointer<GoodsGrid> grid;
    CommandContext *context = nullptr;
    GoodsProgress progress;
    int columns = GoodsGrid::ColumnCount; // the model's column count
    // Window side: whether the grid's goods were replaced (by the first block).
    bool replaced = false;
    // Worker side, read once the job has ended: why the answer held no goods array.
    QString failure;

    // Worker side: queue a block; the first block of a batch asks the window's
    // thread to take them.
    void post(Block block, const std::shared_ptr<FillHandOver> &self)
    {
        bool wake;
        {
            QMutexLocker lock(&mutex);
            wake = pending.isEmpty();
            pending.append(std::move(block));
        }
        if (wake && grid)
            QMetaObject::invokeMethod(grid, [self] { self->apply(); }, Qt::QueuedConnection);
    }

    // Window side.
    void apply()
    {
        QList<Block> blocks;
        {
            QMutexLocker lock(&mutex);
            blocks.swap(pending);
        }
        for (Block &b : blocks) {
            if (!grid)
                return;
            if (!replaced) {
                grid->clearGoods();
                grid->setColumns(columns);
                replaced = true;
            }
            grid->setRowBlock(b.firstRow, b.rows);
            progress.showCounter(b.counter);
            if (b.last) {
                if (progress.scrollToTop)
                    progress.scrollToTop();
                progress.showCounter(b.counter);
                if (grid->rows() < FillRows)
                    grid->setRows(FillRows);
                context->log.append(QStringLiteral("JSON stop"));
            }
        }
    }
};

void fill(BackgroundTask &task, const QString &answer, const std::shared_ptr<FillHandOver> &handOver)
{
    const JsonValue goods = GoodsWire::goodsArray(answer, &handOver->failure);
    if (!goods.isArray())
        return;
    FillHandOver::Block block;
    block.firstRow = 1;
    const qsizetype count = goods.size();
    for (qsizetype k = 0; k < count; ++k) {
        if (task.isCancelRequested())
            return;
        GoodsWire::MappedRow row = GoodsWire::rowFromJson(goods.at(k));
        block.rows.append(std::move(row.cells));
        block.counter = k;
        if (!row.complete) {
            handOver->post(std::move(block), handOver);
            return;
        }
        if (block.rows.size() == BlockRows) {
            handOver->post(std::move(block), handOver);
            block = {};
            block.firstRow = int(k) + 2;
        }
    }
    block.counter = count;
    block.last = true;
    handOver->post(std::move(block), handOver);
}

} // namespace

QString deviceVersionOf(const QString &answer)
{
    QString error;
    const JsonValue info = JsonValue::parse(answer, &error);
    if (!info.isObject())
        throw AppError(QStringLiteral("Ответ РРО на /cgi/dev_info не прочитан: ")
                       + (error.isEmpty() ? QStringLiteral("ожидался объект JSON") : error));
    const JsonValue version = info[QStringLiteral("dev_ver")];
    if (!version.isDefined())
        throw AppError(QStringLiteral("В ответе РРО на /cgi/dev_info нет \"dev_ver\""));
    return version.value();
}

void run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const GoodsProgress &progress,
         std::shared_ptr<BackgroundTask> &task)
{
    progress.showCounter(QStringLiteral("Чтение"));
    if (progress.repaint)
        progress.repaint();
    progress.showCounter(QStringLiteral("0"));

    // The grid keeps its rows until the goods have arrived: a register that does
    // not answer costs the user nothing.
    auto client = httpsetup(context, target);
    context.session.DeviceVersion =
        deviceVersionOf(DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/dev_info"))));
    context.log.append(QStringLiteral("чтение кодов из РРО"));

    QString answer;
    if (!guardedExchange(context, [&] {
            context.log.append(QStringLiteral("Get запрос /cgi/tbl/PLU"));
            answer = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/PLU")));
        }))
        return;

    auto handOver = std::make_shared<FillHandOver>();
    handOver->grid = &grid;
    handOver->context = &context;
    handOver->progress = progress;
    handOver->columns = GoodsWire::columnsFor(context.session.DeviceVersion);
    auto job = BackgroundTask::start(
        [answer = std::move(answer), handOver](BackgroundTask &self) { fill(self, answer, handOver); });
    task = job;

    // The window keeps painting (and takes the hand-overs) until the job ends;
    // "завершено" then tells what is true.
    waitWithoutInput([job] { job->wait(); });
    handOver->apply();
    client.reset();
    if (job->state() != BackgroundTask::Finished)
        return;
    if (!handOver->replaced) {
        context.log.append(QStringLiteral("Ответ РРО не прочитан"));
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Ответ РРО не прочитан, таблица кодов не изменена\n/cgi/tbl/PLU: ") +
                                    handOver->failure);
        return;
    }
    GoodsSort::sortByCode(grid);
    grid.setModified(false);
    context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), QStringLiteral("завершено"));
}

} // namespace GoodsRead
