#pragma once

#include "JournalTestData.h"

#include "app/main/RegisterSelection.h"
#include "app/models/RegisterListModel.h"
#include "app/tabs/JournalTab.h"
#include "core/ActivityLog.h"
#include "core/CommandContext.h"

#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

// The journal tab alone on a page of its own, over a test database; the
// register added last is the active one.
struct JournalTabPage {
    // Builds the tab over what the database holds by now, and shows the page.
    void showTab()
    {
        selection.reload();
        selection.choose(db.activeZn);
        page.resize(1100, 600);
        tab = new JournalTab(CommandContext{log, db.prompts}, db.database, selection);
        (new QVBoxLayout(&page))->addWidget(tab);
        page.show();
    }
    // A value of the current row of one of the tab's grids.
    QVariant current(const char *grid, int column) const
    {
        const auto *view = tab->findChild<QTableView *>(QString::fromLatin1(grid));
        return view->currentIndex().siblingAtColumn(column).data();
    }

    JournalTestData db;
    RegisterListModel registers{db.database};
    RegisterSelection selection{registers};
    ActivityLog log;
    QWidget page;
    JournalTab *tab = nullptr;
};
