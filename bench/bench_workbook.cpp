// Saving and loading a goods workbook of 15,000 rows.
#include "goods/WorkbookFile.h"
#include "goods/XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("goods.xlsx"));
    QList<QStringList> rows;
    // The header row is counted: with rows 1 to 14999 the sheet has 15,000 rows, the count the
    // load is checked against.
    rows << QStringList{u"код"_s,    u"УкТ ЗеТ"_s, u"название"_s, u"цена"_s,    u"отдел"_s,
                        u"группа"_s, u"налог"_s,   u"кол-во"_s,   u"признак"_s, u"штрих код"_s};
    for (int r = 1; r < 15000; ++r)
        rows << QStringList{QString::number(r),
                            QStringLiteral("2203000000"),
                            QStringLiteral("Товар номер %1").arg(r),
                            QStringLiteral("%1.50").arg(r % 1000),
                            QStringLiteral("1"),
                            QStringLiteral("2"),
                            QStringLiteral("А"),
                            QStringLiteral("0"),
                            QStringLiteral("0"),
                            QStringLiteral("48200%1").arg(r, 8, 10, QLatin1Char('0'))};
    // Each run overwrites the same file, and the printed times are the averages over five runs.
    const int runs = 5;
    qint64 save = 0, load = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!XlsxWriter::write(path, QStringLiteral("PPO"), rows, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        // restart returns the save time and starts timing the load.
        save += timer.restart();
        WorkbookSheet sheet;
        // A sheet that reads but has a row count other than 15,000 also counts as a failed load,
        // and error may then be empty.
        if (!WorkbookFile::readFirstSheet(path, sheet, &error) || sheet.rowCount() != 15000) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            return 1;
        }
        load += timer.elapsed();
    }
    std::printf("xlsx 15,000 rows x 10 columns: save %.0f ms, load %.0f ms\n", double(save) / runs,
                double(load) / runs);
    return 0;
}
