#pragma once

#include "JournalTestData.h"

#include "app/tabs/JournalTab.h"
#include "core/ActivityLog.h"
#include "core/Session.h"

#include <QVBoxLayout>
#include <QWidget>

// The journal tab alone on a page of its own, over a test database.
struct JournalTabPage {
    // Builds the tab over what the database holds by now, and shows the page.
    void showTab()
    {
        page.resize(1100, 600);
        tab = new JournalTab(CommandContext{log, db.prompts, session}, *db.data);
        (new QVBoxLayout(&page))->addWidget(tab);
        page.show();
    }

    JournalTestData db;
    ActivityLog log;
    Session session;
    QWidget page;
    JournalTab *tab = nullptr;
};
