#pragma once

#include <QLineEdit>

// The masked phone field: a fixed "0" and nine digit positions shown as "_" while unfilled.
// Once changed, it lets the focus go only with all nine digits filled; otherwise it keeps the
// focus and reports invalidInput. Escape brings back the content it had before the change.
class PhoneEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit PhoneEdit(QWidget *parent = nullptr);

    // The ten positions, an unfilled one read as a blank.
    QString phoneText() const;
    // Back to the bare mask, unchanged.
    void clearToMask();
    // Changed and not complete: the field may not be left.
    bool holdsInvalidInput() const;

signals:
    void invalidInput();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_earlier;
};
