#pragma once

#include <QToolButton>

// A toolbar command: image with its caption to the right, and a hint that is translated with
// the rest of the window but shown only where the window lets it.
class CommandButton final : public QToolButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, const QString &hint, bool showHint,
                           QWidget *parent = nullptr);

    QString hint() const { return m_hint; }
    void setHint(const QString &hint);

private:
    QString m_hint;
    bool m_showHint;
};
