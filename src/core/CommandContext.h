#pragma once

class ActivityLog;
class CancelToken;
class UserPrompts;

// What every command needs besides its data: where it logs, how it asks, and
// the "Стоп" that ends it early (none for a command that cannot be stopped).
struct CommandContext {
    ActivityLog &log;
    UserPrompts &prompts;
    CancelToken *cancel = nullptr;
};
