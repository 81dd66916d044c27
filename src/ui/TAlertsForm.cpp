/*
 * Builds the modal alerts settings page and moves its values to and from AlertSettings. openWindow
 * fills the fields from the commands' current settings, clears the password and the last answer,
 * and opens without blocking. OK saves the page's values through the commands and closes. The test
 * button sends the same values without saving them, and its result comes back later through
 * showTestAnswer. The password field is never filled from the settings, and typedPassword gives a
 * value only when something was typed.
 */
#include "ui/TAlertsForm.h"

#include "console/WindowCommands.h"
#include "widgets/TextTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *lineEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    // Room for a whole address or host name.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    return edit;
}

// QSpinBox pulls a value outside min..max into the range, so a stored port of 0 would show, and
// save back, as 1.
QSpinBox *spinBox(const QString &name, int min, int max, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(min, max);
    return box;
}

} // namespace

TAlertsForm::TAlertsForm(AlertWindowCommands &commands, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
{
    setObjectName(u"AlertsForm"_s);
    setWindowTitle(u"Известия по е-поща"_s);
    setModal(true);

    m_enabled = new QCheckBox(u"&Изпращане на известия"_s, this);
    m_enabled->setObjectName(u"cbEnabled"_s);
    m_host = lineEdit(u"edHost"_s, 253, this);
    m_port = spinBox(u"edPort"_s, 1, 65535, this);
    m_security = new QComboBox(this);
    m_security->setObjectName(u"cbSecurity"_s);
    // The values as the settings file writes them; they are not translated.
    // In the order of AlertSettings::Security; the settings file keeps none/starttls/tls.
    m_security->addItems({u"Без защита"_s, u"STARTTLS"_s, u"TLS"_s});
    m_caFile = lineEdit(u"edCaFile"_s, 4096, this);
    m_user = lineEdit(u"edUser"_s, 256, this);
    m_password = lineEdit(u"edPassword"_s, 1024, this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(u"(непроменена)"_s);
    m_from = lineEdit(u"edFrom"_s, 254, this);
    // The recipients field allows 20 * 256 = 5120 characters.
    m_to = lineEdit(u"edTo"_s, 20 * 256, this);
    m_linkLost = spinBox(u"edLinkLost"_s, AlertSettings::kMinLinkLostMinutes,
                         AlertSettings::kMaxLinkLostMinutes, this);
    m_digest = new QCheckBox(u"&Дневен отчет"_s, this);
    m_digest->setObjectName(u"cbDigest"_s);
    m_digestHour = spinBox(u"edDigestHour"_s, 0, 23, this);

    auto *form = new QFormLayout;
    // Each labelled row appends its label to m_labels in this order, and registerTranslations
    // numbers the labels from id 3 in the same order. The ten rows made here take ids 3 to 12, and
    // the fixed ids go on at 13, so one more row would collide with cbDigest.
    const auto row = [&](const QString &name, const QString &text, QWidget *field) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(field);
        m_labels.append(label);
        form->addRow(label, field);
    };
    form->addRow(m_enabled);
    row(u"lHost"_s, u"Пощенски сървър"_s, m_host);
    row(u"lPort"_s, u"Порт"_s, m_port);
    row(u"lSecurity"_s, u"Защита"_s, m_security);
    row(u"lCaFile"_s, u"Файл на удостоверителя (CA)"_s, m_caFile);
    row(u"lUser"_s, u"Потребител"_s, m_user);
    row(u"lPassword"_s, u"Парола"_s, m_password);
    row(u"lFrom"_s, u"Подател"_s, m_from);
    row(u"lTo"_s, u"Получатели"_s, m_to);
    row(u"lLinkLost"_s, u"Известие след минути без модул"_s, m_linkLost);
    form->addRow(m_digest);
    row(u"lDigestHour"_s, u"Час на дневния отчет"_s, m_digestHour);

    m_test = new QPushButton(u"Изпрати п&роба"_s, this);
    m_test->setObjectName(u"btnTest"_s);
    // Test and Cancel are not auto-default, so of the three buttons only OK can become the
    // dialog's Enter button.
    m_test->setAutoDefault(false);
    // The server's words are outside text.
    m_answer = new QLabel(this);
    m_answer->setObjectName(u"lblAnswer"_s);
    m_answer->setTextFormat(Qt::PlainText);
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ok = new QPushButton(u"&Потвърди"_s, this);
    m_ok->setObjectName(u"BtnOK"_s);
    m_cancel = new QPushButton(u"&Откажи"_s, this);
    m_cancel->setObjectName(u"BtnCancel"_s);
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

    connect(m_ok, &QPushButton::clicked, this, &TAlertsForm::btnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_test, &QPushButton::clicked, this, &TAlertsForm::btnTestClick);
}

// The password field is cleared on every opening, so a password typed in an earlier session is not
// sent again unless retyped. The last test answer is cleared too, and open() shows the page modal
// without blocking the caller.
void TAlertsForm::openWindow()
{
    showValues(m_commands.alertSettings());
    m_password->clear();
    m_answer->clear();
    open();
}

// Fills every field except the password. The security enum's value is used directly as the combo
// index.
void TAlertsForm::showValues(const AlertSettings &s)
{
    m_enabled->setChecked(s.enabled);
    m_host->setText(s.host);
    m_port->setValue(s.port);
    m_security->setCurrentIndex(int(s.security));
    m_caFile->setText(s.caFile);
    m_user->setText(s.user);
    m_from->setText(s.from);
    m_to->setText(s.to);
    m_linkLost->setValue(s.linkLostMinutes);
    m_digest->setChecked(s.digest);
    m_digestHour->setValue(s.digestHour);
}

// Text fields are trimmed of surrounding spaces. The password is not part of these values and is
// never trimmed.
AlertSettings TAlertsForm::values() const
{
    AlertSettings s;
    s.enabled = m_enabled->isChecked();
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    // The index goes back to the enum unchecked, so the combo items and the enum must stay in the
    // same order.
    s.security = AlertSettings::Security(m_security->currentIndex());
    s.caFile = m_caFile->text().trimmed();
    s.user = m_user->text().trimmed();
    s.from = m_from->text().trimmed();
    s.to = m_to->text().trimmed();
    s.linkLostMinutes = m_linkLost->value();
    s.digest = m_digest->isChecked();
    s.digestHour = m_digestHour->value();
    return s;
}

// An empty field means no change, so saving leaves the stored password as it is. This page
// therefore cannot set an empty password.
std::optional<QString> TAlertsForm::typedPassword() const
{
    if (m_password->text().isEmpty())
        return std::nullopt;
    return m_password->text();
}

void TAlertsForm::btnOkClick()
{
    // The values are saved as they stand, with no check here, and then the page closes.
    m_commands.saveAlertSettings(values(), typedPassword());
    accept();
}

void TAlertsForm::btnTestClick()
{
    // The test goes with the values on the page, kept only by OK; the answer comes later.
    m_answer->setText(u"…"_s);
    // The ellipsis is set before sending, so an answer that showTestAnswer receives during or
    // after the call replaces it.
    m_commands.sendTestAlert(values(), typedPassword());
}

void TAlertsForm::showTestAnswer(const QString &text)
{
    m_answer->setText(text);
}

void TAlertsForm::registerTranslations(TranslationList &list)
{
    const auto text = [&list, this](int id, const QString &target, auto *w) {
        TextTranslation::addText(list, id, target, w, this);
    };
    TextTranslation::addCaption(list, this);
    text(2, u"cbEnabled.Caption"_s, m_enabled);
    int id = 3;
    for (QLabel *label : std::as_const(m_labels))
        text(id++, label->objectName() + u".Caption"_s, label);
    text(13, u"cbDigest.Caption"_s, m_digest);
    text(14, u"btnTest.Caption"_s, m_test);
    text(15, u"BtnOK.Caption"_s, m_ok);
    text(16, u"BtnCancel.Caption"_s, m_cancel);
    list.add(
        17, u"edPassword.Placeholder"_s, m_password->placeholderText(),
        [this](const QString &t) { m_password->setPlaceholderText(t); }, this);
    // Each security item gets id 18 plus its index, so the three items take ids 18, 19 and 20 with
    // targets cbSecurity.Items0 to cbSecurity.Items2.
    for (int item = 0; item < m_security->count(); ++item) {
        list.add(
            18 + item, u"cbSecurity.Items%1"_s.arg(item), m_security->itemText(item),
            [this, item](const QString &t) { m_security->setItemText(item, t); }, this);
    }
}
