#pragma once

#include "alerts/AlertSettings.h"

#include <QDialog>

#include <optional>

class AlertWindowCommands;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TranslationList;

// The alerts' settings page, opened from the settings window: the mail server, the addresses,
// the password (typed only to change it, never shown) and "Send test message", whose answer
// from the server, or why it failed, it shows as plain text. It sends everything through the
// console's commands.
class TAlertsForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TAlertsForm(AlertWindowCommands &commands, QWidget *parent = nullptr);

    // Shows the values in force, without blocking the caller.
    void openWindow();
    void registerTranslations(TranslationList &list);
    // The console's answer to the last test message.
    void showTestAnswer(const QString &text);

    // The page's values; the password only when one was typed.
    AlertSettings values() const;
    std::optional<QString> typedPassword() const;

    QCheckBox *cbEnabled() const { return m_enabled; }
    QLineEdit *edHost() const { return m_host; }
    QSpinBox *edPort() const { return m_port; }
    QComboBox *cbSecurity() const { return m_security; }
    QLineEdit *edUser() const { return m_user; }
    QLineEdit *edPassword() const { return m_password; }
    QLineEdit *edFrom() const { return m_from; }
    QLineEdit *edTo() const { return m_to; }
    QPushButton *btnTest() const { return m_test; }
    QLabel *lblAnswer() const { return m_answer; }

    void btnOkClick();
    void btnTestClick();

private:
    void showValues(const AlertSettings &settings);

    AlertWindowCommands &m_commands;
    QCheckBox *m_enabled;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QComboBox *m_security;
    QLineEdit *m_caFile;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QSpinBox *m_linkLost;
    QCheckBox *m_digest;
    QSpinBox *m_digestHour;
    QPushButton *m_test;
    QLabel *m_answer;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QList<QLabel *> m_labels;
};
