#pragma once

#include "reports/ReportPage.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The report preview: prepared pages at 100 %, one below the other, each on a
// frame, the current one framed in money green; scrolling and page navigation.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    void setPages(const PreparedReport *report); // not owned; null shows nothing
    int pageCount() const;
    int currentPage() const { return m_current; } // 0-based, -1 without pages
    void setCurrentPage(int page);

private:
    class Canvas;
    void updateNavigation();
    void followScroll();

    const PreparedReport *m_report = nullptr;
    int m_current = -1;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    QToolButton *m_first, *m_prior, *m_next, *m_last;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
};
