#pragma once

#include <QtGlobal>

#include <functional>

// How far a preparation may go. A template is outside input: pages, work and
// memory are bounded whatever it asks for, and the window can stop a
// preparation that takes too long.
struct ReportLimits {
    static constexpr int DefaultPageLimit = 20000;
    int pageLimit = DefaultPageLimit;
    // Data rows looked at (filters and details look at rows many times over).
    qint64 rowVisitLimit = 20000000;
    // Asked between rows and pages; true stops the preparation.
    std::function<bool()> stopRequested;
    // Told now and then (about four times a second) how far the data band
    // being printed has come: its row and its rows.
    std::function<void(int row, int rows)> progress;
};
