#pragma once

#include "reports/ReportRows.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

// What a template can read: named row snapshots ("frxDBDataset1"...) and the user
// data set whose fields are asked for by name at the moment they are printed.
struct ReportBindings {
    QHash<QString, std::shared_ptr<const ReportRows>> dataSets;
    QString userDataSetName = QStringLiteral("frxUserDataSet1");
    // May be called from the preparing thread; empty text for unknown names.
    std::function<QString(const QString &field)> userValue;
};
