#pragma once

#include "reports/ReportTemplate.h"

#include <QWidget>

// One template page as the designer shows it: the bands one below the other at
// their Top, their objects with the raw text. Objects are selected with the mouse,
// dragged to move them and dragged by the lower right corner to resize them.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(QWidget *parent = nullptr);

    void setPage(const TemplatePage &page);
    // -1 for none.
    void select(int band, int object);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // Where an object of the page lies on the canvas (pixels at 96 dpi).
    QRectF objectRect(int band, int object) const;
    QRectF bandRect(int band) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void selected(int band, int object);
    // An object was moved or resized; the rectangle is relative to its band.
    void objectChanged(int band, int object, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF origin(int band) const;

    TemplatePage m_page;
    int m_band = -1;
    int m_object = -1;
    enum Drag { None, Move, Resize } m_drag = None;
    QPointF m_pressAt;
    QRectF m_startRect; // relative to the band
    QRectF m_dragRect;
};
