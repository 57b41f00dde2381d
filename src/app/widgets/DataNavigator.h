#pragma once

#include <QWidget>

class DataSet;
class QToolButton;
class UserPrompts;

// The record navigator: first, prior, next, last, insert, delete (asked first),
// edit, post, cancel and refresh of one data set. The buttons are named
// nbFirst ... nbRefresh.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    DataNavigator(UserPrompts &prompts, QWidget *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    QToolButton *button(Button which) const { return m_buttons[which]; }
    void click(Button which);
    // The question asked before a record is deleted.
    static bool confirmDelete(UserPrompts &prompts);

Q_SIGNALS:
    // Before a button acts (the code table's refresh rebuilds its pick lists first).
    void aboutToAct(DataNavigator::Button button);

private:
    void updateButtons();

    UserPrompts &m_prompts;
    DataSet *m_dataSet = nullptr;
    QToolButton *m_buttons[ButtonCount];
};
