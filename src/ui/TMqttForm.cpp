/*
 * Builds the broker settings dialog and moves values between its controls and the console's
 * MqttWindowCommands. openWindow loads the settings in force and keeps a copy in m_inForce.
 * values() overlays the page's edits on that copy, and typedPassword adds the password only if one
 * was typed. OK and Test send both through the commands; OK closes the page only if saving
 * succeeds, and the test answer comes back through showTestAnswer. All visible texts are read from
 * the MessageCatalogue by holder name and are redrawn whenever the catalogue reports a change. The
 * same applies to buttons registered through nameOpener.
 */
#include "ui/TMqttForm.h"

#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "mqtt/TopicName.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *lineEdit(const QString &name, qsizetype maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The limit comes as a qsizetype and is narrowed to the int that QLineEdit takes.
    edit->setMaxLength(int(maxLength));
    // Room for a whole host name.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    return edit;
}

QCheckBox *checkBox(const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QPushButton *button(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TMqttForm::TMqttForm(MqttWindowCommands &commands, const MessageCatalogue &messages,
                     QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
    , m_messages(messages)
{
    setObjectName(u"MqttForm"_s);
    // The dialog is modal but opened with open(), so it blocks input to other windows without
    // blocking the caller.
    setModal(true);

    m_enabled = checkBox(u"cbEnabled"_s, this);
    m_host = lineEdit(u"edHost"_s, MqttSettings::kMaxText, this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(u"edPort"_s);
    // Zero is excluded, and every value fits the quint16 cast in values().
    m_port->setRange(1, 65535);
    m_tls = checkBox(u"cbTls"_s, this);
    m_caFile = lineEdit(u"edCaFile"_s, MqttSettings::kMaxText, this);
    m_user = lineEdit(u"edUser"_s, MqttSettings::kMaxText, this);
    m_password = lineEdit(u"edPassword"_s, MqttSettings::kMaxText, this);
    // The password is never filled from the settings; openWindow clears it on each opening.
    m_password->setEchoMode(QLineEdit::Password);
    m_clientId = lineEdit(u"edClientId"_s, MqttSettings::kMaxText, this);
    // Prefix and site have their own TopicName limits, while the other text fields use
    // MqttSettings::kMaxText.
    m_prefix = lineEdit(u"edPrefix"_s, TopicName::kMaxPrefix, this);
    m_site = lineEdit(u"edSite"_s, TopicName::kMaxSite, this);
    m_homeAssistant = checkBox(u"cbHomeAssistant"_s, this);

    auto *form = new QFormLayout;
    // Each labelled row sets the label's buddy, so its mnemonic focuses the field. It also records
    // the label with its holder so showTexts can re-read it. The holders are string literals, so
    // the pointers stay valid.
    const auto row = [&](const QString &name, const char16_t *holder, QWidget *field) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(field);
        m_rows.append({label, holder});
        form->addRow(label, field);
    };
    // The check boxes take whole rows and carry their own texts, which showTexts sets.
    form->addRow(m_enabled);
    row(u"lHost"_s, u"lblstrMqttHost", m_host);
    row(u"lPort"_s, u"lblstrMqttPort", m_port);
    form->addRow(m_tls);
    row(u"lCaFile"_s, u"lblstrMqttCaFile", m_caFile);
    row(u"lUser"_s, u"lblstrMqttUser", m_user);
    row(u"lPassword"_s, u"lblstrMqttPassword", m_password);
    row(u"lClientId"_s, u"lblstrMqttClientId", m_clientId);
    row(u"lPrefix"_s, u"lblstrMqttPrefix", m_prefix);
    row(u"lSite"_s, u"lblstrMqttSite", m_site);
    form->addRow(m_homeAssistant);

    m_test = button(u"btnTest"_s, this);
    // Test and Cancel are not auto-default, so Enter goes to OK, the default button.
    m_test->setAutoDefault(false);
    // The answer holds the broker's address as the operator typed it.
    m_answer = new QLabel(this);
    m_answer->setObjectName(u"lblAnswer"_s);
    m_answer->setTextFormat(Qt::PlainText);
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ok = button(u"BtnOK"_s, this);
    m_ok->setDefault(true);
    m_cancel = button(u"BtnCancel"_s, this);
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_answer);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TMqttForm::btnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_test, &QPushButton::clicked, this, &TMqttForm::btnTestClick);
    // Widgets start without text, so showTexts runs once here and then again on each language
    // switch.
    connect(&m_messages, &MessageCatalogue::textsChanged, this, &TMqttForm::showTexts);
    showTexts();
}

void TMqttForm::showTexts()
{
    const auto text = [this](const char16_t *holder) { return m_messages.text(holder); };
    // The page's name is also its opener's caption, mnemonic and all; a title shows no mnemonic.
    setWindowTitle(text(u"lblstrMqttPage").remove(u'&'));
    for (QAbstractButton *opener : std::as_const(m_openers))
        opener->setText(text(u"lblstrMqttPage"));
    m_enabled->setText(text(u"lblstrMqttEnabled"));
    m_tls->setText(text(u"lblstrMqttUseTls"));
    m_homeAssistant->setText(text(u"lblstrMqttHomeAssistant"));
    for (const Row &r : std::as_const(m_rows))
        r.label->setText(text(r.holder));
    // The placeholder tells the operator that leaving the field empty keeps the stored password.
    m_password->setPlaceholderText(text(u"lblstrMqttUnchanged"));
    m_test->setText(text(u"lblstrMqttTest"));
    m_ok->setText(text(u"lblstrMqttOk"));
    m_cancel->setText(text(u"lblstrMqttCancel"));
}

void TMqttForm::nameOpener(QAbstractButton *opener)
{
    m_openers.append(opener);
    // The opener gets the current text now, and showTexts updates it on each later switch.
    opener->setText(m_messages.text(u"lblstrMqttPage"));
}

void TMqttForm::openWindow()
{
    // The copy is kept so that values() carries forward every setting the page does not show.
    m_inForce = m_commands.mqttSettings();
    showValues(m_inForce);
    // A password typed and then cancelled last time does not come back; an empty field means
    // unchanged.
    m_password->clear();
    m_answer->clear();
    // open() returns at once; the result arrives through btnOkClick or Cancel.
    open();
}

void TMqttForm::showValues(const MqttSettings &s)
{
    m_enabled->setChecked(s.enabled);
    m_host->setText(s.host);
    m_port->setValue(s.port);
    m_tls->setChecked(s.tls);
    m_caFile->setText(s.caFile);
    m_user->setText(s.user);
    m_clientId->setText(s.clientId);
    m_prefix->setText(s.prefix);
    m_site->setText(s.site);
    m_homeAssistant->setChecked(s.homeAssistant);
}

MqttSettings TMqttForm::values() const
{
    // Starting from the settings in force keeps the fields that are not on this page.
    MqttSettings s = m_inForce;
    s.enabled = m_enabled->isChecked();
    // Host, CA file, user and client id are trimmed, so " broker " becomes "broker".
    s.host = m_host->text().trimmed();
    s.port = quint16(m_port->value());
    s.tls = m_tls->isChecked();
    s.caFile = m_caFile->text().trimmed();
    s.user = m_user->text().trimmed();
    s.clientId = m_clientId->text().trimmed();
    // As typed: blanks around a topic level are part of its name.
    s.prefix = m_prefix->text();
    s.site = m_site->text();
    s.homeAssistant = m_homeAssistant->isChecked();
    return s;
}

std::optional<QString> TMqttForm::typedPassword() const
{
    // An empty field gives nullopt, which means keep the stored password, so an empty password
    // cannot be set from here.
    if (m_password->text().isEmpty())
        return std::nullopt;
    return m_password->text();
}

void TMqttForm::btnOkClick()
{
    // Values that cannot be kept are told by the console; the page stays for their correction.
    if (m_commands.saveMqttSettings(values(), typedPassword()))
        accept();
}

void TMqttForm::btnTestClick()
{
    // The "…" stays until the console calls showTestAnswer. The test uses the page's unsaved
    // values.
    m_answer->setText(u"…"_s);
    m_commands.testMqttConnection(values(), typedPassword());
}

void TMqttForm::showTestAnswer(const QString &text)
{
    m_answer->setText(text);
}
