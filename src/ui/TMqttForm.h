#pragma once

#include "mqtt/MqttSettings.h"

#include <QDialog>

#include <optional>

class MessageCatalogue;
class MqttWindowCommands;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The broker's settings page, opened from the settings window: where to publish, the password
// (typed only to change it, never shown) and "Проверка", which tries the page's values and shows
// the broker's answer, or why there was none. Its texts are message holders, so they follow the
// language in force. It sends everything through the console's commands.
class TMqttForm final : public QDialog
{
    Q_OBJECT

public:
    TMqttForm(MqttWindowCommands &commands, const MessageCatalogue &messages,
              QWidget *parent = nullptr);

    // Shows the values in force, without blocking the caller.
    void openWindow();
    // The console's answer to the last "Проверка".
    void showTestAnswer(const QString &text);
    // The settings window's button that opens this page takes the page's name.
    void nameOpener(QAbstractButton *opener);

    // The page's values; what the page does not show stays as it is in force. The password only
    // when one was typed.
    MqttSettings values() const;
    std::optional<QString> typedPassword() const;

    QCheckBox *cbEnabled() const { return m_enabled; }
    QLineEdit *edHost() const { return m_host; }
    QSpinBox *edPort() const { return m_port; }
    QCheckBox *cbTls() const { return m_tls; }
    QLineEdit *edCaFile() const { return m_caFile; }
    QLineEdit *edUser() const { return m_user; }
    QLineEdit *edPassword() const { return m_password; }
    QLineEdit *edClientId() const { return m_clientId; }
    QLineEdit *edPrefix() const { return m_prefix; }
    QLineEdit *edSite() const { return m_site; }
    QCheckBox *cbHomeAssistant() const { return m_homeAssistant; }
    QPushButton *btnTest() const { return m_test; }
    QLabel *lblAnswer() const { return m_answer; }

    void btnOkClick();
    void btnTestClick();

private:
    struct Row
    {
        QLabel *label;
        const char16_t *holder;
    };

    void showValues(const MqttSettings &settings);
    void showTexts();

    MqttWindowCommands &m_commands;
    const MessageCatalogue &m_messages;
    MqttSettings m_inForce;
    QCheckBox *m_enabled;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QCheckBox *m_tls;
    QLineEdit *m_caFile;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_clientId;
    QLineEdit *m_prefix;
    QLineEdit *m_site;
    QCheckBox *m_homeAssistant;
    QPushButton *m_test;
    QLabel *m_answer;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QList<Row> m_rows;
    QList<QAbstractButton *> m_openers;
};
