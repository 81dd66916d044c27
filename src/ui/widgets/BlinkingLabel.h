#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QTimer>

// A label (also used as a status bar pane) whose text alternates between its own colour and a
// blink colour while blinking is on. Text is always plain.
class BlinkingLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlinkingLabel)

public:
    static constexpr int kBlinkIntervalMs = 500;

    explicit BlinkingLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setBlinkColor(const QColor &color);

    bool isBlinking() const { return m_timer.isActive(); }
    void setBlinking(bool on);

private:
    void toggle();
    void showPhase(bool blinkPhase);

    QTimer m_timer;
    QColor m_blinkColor = Qt::red;
    QPalette m_ownPalette;
    bool m_inBlinkPhase = false;
};
