/*
 * Builds ten tool buttons from a table of names, symbols and hints, and maps each to one DataSet
 * action in click(). After every action and every cursor, state or reset signal of the data set,
 * updateButtons() enables only the actions that fit its open, editing, empty and position state.
 * Deletion is asked first through UserPrompts.
 */
#include "app/widgets/DataNavigator.h"

#include "core/UserPrompts.h"
#include "db/DataSet.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace
{
struct ButtonLook {
    const char *name;
    const char *text;
    const char *hint;
};
// Entries are indexed by the Button value, so their order must match the enum.
const ButtonLook looks[DataNavigator::ButtonCount] = {
    {"nbFirst", "|◀", "Первая запись"},      {"nbPrior", "◀", "Предыдущая запись"},
    {"nbNext", "▶", "Следующая запись"},     {"nbLast", "▶|", "Последняя запись"},
    {"nbInsert", "+", "Добавить запись"},    {"nbDelete", "−", "Удалить запись"},
    {"nbEdit", "▲", "Изменить запись"},      {"nbPost", "✓", "Сохранить изменения"},
    {"nbCancel", "✕", "Отменить изменения"}, {"nbRefresh", "↻", "Обновить данные"},
};
} // namespace

DataNavigator::DataNavigator(UserPrompts &prompts, QWidget *parent) : QWidget(parent), m_prompts(prompts)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(looks[i].name));
        b->setText(QString::fromUtf8(looks[i].text));
        b->setToolTip(QString::fromUtf8(looks[i].hint));
        b->setMinimumWidth(28);
        row->addWidget(b);
        m_buttons[i] = b;
        // A button click goes through click(), the same path a caller can use directly.
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    updateButtons();
}

void DataNavigator::setDataSet(DataSet *dataSet)
{
    m_dataSet = dataSet;
    connect(dataSet, &DataSet::currentRowChanged, this, &DataNavigator::updateButtons);
    connect(dataSet, &DataSet::stateChanged, this, &DataNavigator::updateButtons);
    connect(dataSet, &DataSet::rowsReset, this, &DataNavigator::updateButtons);
    updateButtons();
}

void DataNavigator::click(Button which)
{
    // A disabled button's action is refused here too, so a direct click() cannot, for example,
    // post while not editing.
    if (!m_dataSet || !m_buttons[which]->isEnabled())
        return;
    // Emitted only when the action will run, and before it.
    Q_EMIT aboutToAct(which);
    DataSet &ds = *m_dataSet;
    switch (which) {
    case First:
        ds.first();
        break;
    case Prior:
        ds.prior();
        break;
    case Next:
        ds.next();
        break;
    case Last:
        ds.last();
        break;
    case Insert:
        ds.insert();
        break;
    case Delete:
        // A declined question leaves the record untouched.
        if (confirmDelete(m_prompts))
            ds.deleteCurrent();
        break;
    case Edit:
        ds.edit();
        break;
    case Post:
        ds.post();
        break;
    case Cancel:
        ds.cancel();
        break;
    case Refresh:
        ds.refresh();
        break;
    // ButtonCount is no button; it is listed so every enum value has a case.
    case ButtonCount:
        break;
    }
    // Runs after every action, in addition to the data set's signals.
    updateButtons();
}

bool DataNavigator::confirmDelete(UserPrompts &prompts)
{
    return prompts.confirm(QStringLiteral("Подтверждение"), QStringLiteral("Удалить запись?"));
}

void DataNavigator::updateButtons()
{
    const bool open = m_dataSet && m_dataSet->isOpen();
    const bool editing = open && (m_dataSet->state() == DataSet::Insert || m_dataSet->state() == DataSet::Edit);
    const bool hasRows = open && !m_dataSet->isEmpty();
    // An empty or closed set counts as both first and last, so all four moves are off.
    const bool atFirst = !hasRows || m_dataSet->currentRow() == 0;
    // For example, with 5 rows and row 4 current, Next and Last are off while First and Prior stay
    // on.
    const bool atLast = !hasRows || m_dataSet->currentRow() == m_dataSet->rowCount() - 1;
    const bool writable = open && m_dataSet->canModify();
    m_buttons[First]->setEnabled(open && !atFirst);
    m_buttons[Prior]->setEnabled(open && !atFirst);
    m_buttons[Next]->setEnabled(open && !atLast);
    m_buttons[Last]->setEnabled(open && !atLast);
    m_buttons[Insert]->setEnabled(writable);
    m_buttons[Delete]->setEnabled(writable && hasRows);
    // Edit is off while editing, and Post and Cancel are on only then.
    m_buttons[Edit]->setEnabled(writable && hasRows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
}
