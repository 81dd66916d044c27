/*
 * Blinks by swapping palettes. The timer calls toggle every 500 ms, and showPhase copies the
 * palette saved at start, replacing the window text colour with the blink colour in the blink
 * phase.
 */
#include "ui/widgets/BlinkingLabel.h"

BlinkingLabel::BlinkingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    m_timer.setInterval(kBlinkIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BlinkingLabel::toggle);
}

void BlinkingLabel::setBlinkColor(const QColor &color)
{
    m_blinkColor = color;
    // A new blink colour shows at once if the label is in its blink phase.
    if (m_inBlinkPhase)
        showPhase(true);
}

void BlinkingLabel::setBlinking(bool on)
{
    if (on == isBlinking())
        return;
    if (on) {
        // The palette saved here is the base for every phase, including the restore when blinking
        // stops.
        m_ownPalette = palette();
        m_timer.start();
        showPhase(true);
    } else {
        m_timer.stop();
        // Never leave the label stuck in the blink colour.
        showPhase(false);
    }
}

void BlinkingLabel::toggle()
{
    showPhase(!m_inBlinkPhase);
}

void BlinkingLabel::showPhase(bool blinkPhase)
{
    m_inBlinkPhase = blinkPhase;
    QPalette shown = m_ownPalette;
    if (blinkPhase)
        shown.setColor(QPalette::WindowText, m_blinkColor);
    setPalette(shown);
}
