#pragma once

#include <QWidget>

class RecordTableModel;
class QToolButton;
class UserPrompts;

// The record navigator: first, prior, next, last, insert, delete (asked first),
// edit, post, cancel and refresh of one record model. The buttons are named
// nbFirst ... nbRefresh.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    RecordNavigator(UserPrompts &prompts, QWidget *parent = nullptr);

    void setRecordModel(RecordTableModel *model);
    QToolButton *button(Button which) const { return m_buttons[which]; }
    void click(Button which);
    // The question asked before a record is deleted.
    static bool confirmDelete(UserPrompts &prompts);

Q_SIGNALS:
    // Before a button acts (the code table's refresh rebuilds its pick lists first).
    void aboutToAct(RecordNavigator::Button button);

private:
    void updateButtons();

    UserPrompts &m_prompts;
    RecordTableModel *m_model = nullptr;
    QToolButton *m_buttons[ButtonCount];
};
