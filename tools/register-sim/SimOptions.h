#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The command line of orneta-register-sim.
struct SimOptions {
    int port = 0; // 0: any free port
    QString password = QStringLiteral("1");
    QString algorithm = QStringLiteral("MD5");
    QString serial = QStringLiteral("SM4101000001");
    QString model = QStringLiteral("MG-07.03");
    bool barcode = true;
    QString goodsFile;
    int sampleGoods = 0;
    int zReports = 0;
    int docsPerZ = 10;
    quint64 seed = 1;
    QStringList messages;
    QStringList headerLines;
    bool serialLast = false;
    QString requestLog;
    int delayMs = 0;
    int dropAfter = -1;
    QHash<QString, int> fail; // path or target -> status
    QSet<QString> garbage;
    QSet<QString> empty;
    QSet<QString> bomb;
    QSet<QString> oversize;
    QSet<QString> trickle;
    QSet<QString> hugeHeader;
    bool hugeChallenge = false;

    // Fills the options from the arguments (without the program name). On a
    // mistake returns false with a message in *error.
    bool parse(const QStringList &arguments, QString *error);
    static QString usage();
};
