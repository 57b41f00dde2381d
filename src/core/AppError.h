#pragma once

#include <QString>
#include <stdexcept>

// An error that ends a command. Whoever runs the command shows text() in a
// message box (the window) or prints it (the command line) and goes on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
