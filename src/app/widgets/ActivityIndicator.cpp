/*
 * A spinner made of twelve spokes. A timer advances the step, and the step decides which spoke is
 * drawn brightest.
 */
#include "app/widgets/ActivityIndicator.h"

#include <QPainter>

namespace {
constexpr int Spokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // At 80 ms per step, twelve steps make one turn in 0.96 s.
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void ActivityIndicator::setAnimate(bool on)
{
    if (on == animate())
        return;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    // While stopped it paints nothing, so the widget is blank.
    if (!animate())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 2;
    for (int i = 0; i < Spokes; ++i) {
        QColor color = palette().color(QPalette::WindowText);
        // With step 0, spoke 0 gets alpha 0.15 and spoke 11 gets 0.15+0.85·11/12 ≈ 0.93. Each step
        // shifts this fade by one spoke.
        color.setAlphaF(0.15 + 0.85 * double((i + Spokes - m_step) % Spokes) / Spokes);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, radius * 0.5), QPointF(0, radius));
        painter.rotate(360.0 / Spokes);
    }
}
