#pragma once

#include <QString>

class QFile;

// Why a file chosen to be read could not be opened, in the program's words:
// the reason first, the system's own text (if it adds anything) on a second line.
QString openFailure(const QFile &file);
