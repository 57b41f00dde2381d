#pragma once

#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "core/Session.h"

// What main owns for the windows of a run: the activity log, the prompts
// (recorded here) and the session.
struct RunState {
    ActivityLog log;
    RecordingPrompts prompts;
    Session session;
    CommandContext context() { return {log, prompts, session}; }
};
