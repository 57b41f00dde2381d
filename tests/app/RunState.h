#pragma once

#include "ThrowawaySettings.h"

#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "core/StartInfo.h"
#include "db/DatabaseFile.h"

#include <QDir>

// What main owns for the windows of a run: the activity log, the prompts
// (recorded here) and what the start resolved (started now from the current
// folder, the database beside the program).
struct RunState {
    ActivityLog log;
    RecordingPrompts prompts;
    StartInfo start = StartInfo::at(QDir::currentPath(), DatabaseFile::defaultPath());
    CommandContext context() { return {log, prompts}; }
};
