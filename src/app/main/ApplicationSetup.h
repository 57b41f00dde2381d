#pragma once

class QCoreApplication;

// The program's identity and language, set before any window is made:
// - the name "orneta" and no display name (the platform would append a display
//   name to every window title);
// - Russian: Qt's own dialogs (file, print, message buttons) through Qt's Russian
//   translations, date pickers and calendars through the Russian locale.
// False when the translations are not installed (the dialogs then stay English).
bool setUpApplication(QCoreApplication &app);
