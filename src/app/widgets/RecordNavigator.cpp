/*
 * Builds a row of ten tool buttons that drive one RecordTableModel. A click moves the current row,
 * inserts, deletes after a confirmation through UserPrompts, changes the edit state or reloads.
 * aboutToAct is emitted before each action. The enabled states are recomputed after every click
 * and on each connected model signal, so a button is clickable only when its action applies.
 */
#include "app/widgets/RecordNavigator.h"

#include "app/models/RecordTableModel.h"
#include "core/UserPrompts.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace
{
struct ButtonLook {
    const char *name;
    const char *text;
    const char *hint;
};
// Indexed by Button, so entry i must stay in the order of the enum; the array size ties the count
// to ButtonCount.
const ButtonLook looks[RecordNavigator::ButtonCount] = {
    {"nbFirst", "|◀", "Первая запись"},      {"nbPrior", "◀", "Предыдущая запись"},
    {"nbNext", "▶", "Следующая запись"},     {"nbLast", "▶|", "Последняя запись"},
    {"nbInsert", "+", "Добавить запись"},    {"nbDelete", "−", "Удалить запись"},
    {"nbEdit", "▲", "Изменить запись"},      {"nbPost", "✓", "Сохранить изменения"},
    {"nbCancel", "✕", "Отменить изменения"}, {"nbRefresh", "↻", "Обновить данные"},
};
} // namespace

RecordNavigator::RecordNavigator(UserPrompts &prompts, QWidget *parent) : QWidget(parent), m_prompts(prompts)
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
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    // With no model yet, open is false and every button starts disabled.
    updateButtons();
}

void RecordNavigator::setRecordModel(RecordTableModel *model)
{
    m_model = model;
    connect(model, &RecordTableModel::currentRowChanged, this, &RecordNavigator::updateButtons);
    connect(model, &RecordTableModel::stateChanged, this, &RecordNavigator::updateButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordNavigator::updateButtons);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordNavigator::updateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordNavigator::updateButtons);
    updateButtons();
}

void RecordNavigator::click(Button which)
{
    // Disabled buttons are ignored here too, so a programmatic click() obeys the same rules as the
    // user's.
    if (!m_model || !m_buttons[which]->isEnabled())
        return;
    Q_EMIT aboutToAct(which);
    RecordTableModel &model = *m_model;
    // Only Last uses it; on an empty model it is -1, but Last is then disabled and never reaches
    // here.
    const int last = model.rowCount() - 1;
    switch (which) {
    case First:
        model.setCurrentRow(0);
        break;
    case Prior:
        model.setCurrentRow(model.currentRow() - 1);
        break;
    case Next:
        model.setCurrentRow(model.currentRow() + 1);
        break;
    case Last:
        model.setCurrentRow(last);
        break;
    case Insert:
        model.insert();
        break;
    case Delete:
        if (confirmDelete(m_prompts))
            model.removeCurrent();
        break;
    case Edit:
        model.edit();
        break;
    case Post:
        model.post();
        break;
    case Cancel:
        model.cancel();
        break;
    case Refresh:
        model.reload();
        break;
    case ButtonCount:
        break;
    }
    // Recomputed here even when the model emitted nothing, as after a declined delete.
    updateButtons();
}

bool RecordNavigator::confirmDelete(UserPrompts &prompts)
{
    return prompts.confirm(QStringLiteral("Подтверждение"), QStringLiteral("Удалить запись?"));
}

void RecordNavigator::updateButtons()
{
    const bool open = m_model != nullptr;
    // Any state other than Browse counts as editing: Post and Cancel enable, Edit disables.
    const bool editing = open && m_model->state() != RecordTableModel::Browse;
    const bool hasRows = open && !m_model->isEmpty();
    // With no rows both flags are true, so all four moves disable; with 5 rows at row 4, atLast is
    // true and only First and Prior stay enabled.
    const bool atFirst = !hasRows || m_model->currentRow() == 0;
    const bool atLast = !hasRows || m_model->currentRow() == m_model->rowCount() - 1;
    m_buttons[First]->setEnabled(open && !atFirst);
    m_buttons[Prior]->setEnabled(open && !atFirst);
    m_buttons[Next]->setEnabled(open && !atLast);
    m_buttons[Last]->setEnabled(open && !atLast);
    m_buttons[Insert]->setEnabled(open);
    m_buttons[Delete]->setEnabled(open && hasRows);
    m_buttons[Edit]->setEnabled(open && hasRows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
}
