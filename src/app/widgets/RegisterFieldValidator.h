#pragma once

#include <QValidator>

// Typing a register's address or serial number in the register grid: only what
// RegisterFields accepts can be entered (an address may stay empty until it is
// known).
class RegisterFieldValidator : public QValidator
{
    Q_OBJECT
public:
    enum Field { Address, Serial };
    explicit RegisterFieldValidator(Field field, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    Field m_field;
};
