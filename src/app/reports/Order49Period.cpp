/*
 * Asks for the report period with two date pickers and keeps the choice in the user's settings
 * under order49/from and order49/to. The constructor builds the form and calls showLastPeriod to
 * fill the pickers. from and to return the dates in order, whichever way round they were entered.
 * accept writes them back sorted and stores them before the dialog closes.
 */
#include "app/reports/Order49Period.h"

#include "app/main/UserSettings.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace
{
const QString FromKey = QStringLiteral("order49/from");
const QString ToKey = QStringLiteral("order49/to");

QDateEdit *picker(const char *name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}
} // namespace

Order49Period::Order49Period(const QDate &today, QWidget *parent) : QDialog(parent), m_today(today)
{
    setObjectName(QStringLiteral("Order49Period"));
    setWindowTitle(QStringLiteral("Приказ 49"));
    DateTimePicker1 = picker("DateTimePicker1", this);
    DateTimePicker2 = picker("DateTimePicker2", this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Период с"), DateTimePicker1);
    layout->addRow(QStringLiteral("по"), DateTimePicker2);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Сформировать"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("order49Prepare"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    showLastPeriod();
}

void Order49Period::showLastPeriod()
{
    const auto settings = UserSettings::open();
    const QDate from = settings->value(FromKey).toDate();
    const QDate to = settings->value(ToKey).toDate();
    // Both stored dates must be valid. If either is missing, the pickers fall back to the first of
    // today's month through today; on the 17th, for example, they show the 1st to the 17th.
    const bool kept = from.isValid() && to.isValid();
    DateTimePicker1->setDate(kept ? from : QDate(m_today.year(), m_today.month(), 1));
    DateTimePicker2->setDate(kept ? to : m_today);
}

QDate Order49Period::from() const
{
    // min and max give the same period whichever picker holds the earlier date.
    return std::min(DateTimePicker1->date(), DateTimePicker2->date());
}

QDate Order49Period::to() const
{
    return std::max(DateTimePicker1->date(), DateTimePicker2->date());
}

void Order49Period::accept()
{
    // The pickers are put in order before storing, so the settings and the dialog agree on which
    // date comes first.
    const QDate first = from(), last = to();
    DateTimePicker1->setDate(first);
    DateTimePicker2->setDate(last);
    const auto settings = UserSettings::open();
    settings->setValue(FromKey, first);
    settings->setValue(ToKey, last);
    // The base accept runs last, after the settings have been written.
    QDialog::accept();
}
