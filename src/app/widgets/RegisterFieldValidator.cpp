/*
 * Checks typing in a register field: a serial must be fully valid at every keystroke, while an
 * address may be empty, valid, or Intermediate while it can still become valid.
 */
#include "app/widgets/RegisterFieldValidator.h"

#include "core/RegisterFields.h"

RegisterFieldValidator::RegisterFieldValidator(Field field, QObject *parent) : QValidator(parent), m_field(field) {}

QValidator::State RegisterFieldValidator::validate(QString &input, int &) const
{
    if (m_field == Serial)
        return RegisterFields::isValidSerial(input) ? Acceptable : Invalid;
    if (input.isEmpty() || RegisterFields::isValidAddress(input))
        return Acceptable;
    return RegisterFields::canBecomeAddress(input) ? Intermediate : Invalid;
}
