#pragma once

#include "register/RegisterTarget.h"

#include <QList>
#include <QObject>
#include <QString>

class RegisterListModel;

// The active register: the current row of the register list, chosen in the
// lookup box of the top panel or in the register grid. Every command that
// talks to a register takes it from here as a value (target()); whoever shows
// it listens to its signals. A re-read register list comes back to the
// register chosen before.
class RegisterSelection : public QObject
{
    Q_OBJECT
public:
    explicit RegisterSelection(RegisterListModel &registers, QObject *parent = nullptr);

    QString activeZn() const { return m_activeZn; }
    // The active register as the commands talk to it: the list's current row
    // (empty when the list is empty).
    RegisterTarget target() const;
    // Every register of the list, in its order.
    QList<RegisterTarget> listed() const;
    // The header lines of the current row.
    QString header() const;

public Q_SLOTS:
    // The lookup box: the register with this serial number becomes the active one.
    void choose(const QString &zn);
    // Reads the list again (another command may have changed it).
    void reload();

Q_SIGNALS:
    // Another register became the active one.
    void activeChanged(const QString &zn);
    // The current row's values (address, password, header), or the list's
    // serial numbers, changed.
    void valuesChanged();

private:
    void follow();

    RegisterListModel &m_registers;
    QString m_activeZn;
};
