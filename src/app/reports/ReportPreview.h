#pragma once

#include "reports/ReportPage.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The report preview: prepared pages one below the other, each on a frame, the
// current one framed in money green; scrolling, page navigation and zoom
// (Ctrl+wheel, Ctrl++ / Ctrl+−, fit width, fit page; 100 % at the start).
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    void setPages(const PreparedReport *report); // not owned; null shows nothing
    int pageCount() const;
    int currentPage() const { return m_current; } // 0-based, -1 without pages
    void setCurrentPage(int page);

    // 1.0 shows a page at its printed size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // The page's width fills the view; kept while the view changes size.
    void fitWidth();
    // A whole page fits the view; kept while the view changes size.
    void fitPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Canvas;
    enum class Fit { None, Width, Page };
    void updateNavigation();
    void followScroll();
    void applyZoom(double zoom);
    void refit();

    const PreparedReport *m_report = nullptr;
    int m_current = -1;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    QToolButton *m_first, *m_prior, *m_next, *m_last;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QLabel *m_zoomLabel;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
};
