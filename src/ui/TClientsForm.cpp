/*
 * Runs the modal client list: a grid over the client table with a search footer, a delete button,
 * and name and phone fields with a register button. Registration goes out through the commands.
 * ClientRegistration's progressStarted opens a blocking progress window for the wait, which closes
 * when registration finishes or when the operator cancels. Every close passes through done, which
 * saves the clients, and execute reports clientsEdited once exec returns. An invalid phone entry
 * is reported to the operator channel and keeps the window from closing through its close button
 * or Escape.
 */
#include "ui/TClientsForm.h"

#include "common/OperatorChannel.h"
#include "common/Table.h"
#include "console/WindowCommands.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationList.h"
#include "registration/ClientTables.h"
#include "ui/Confirm.h"
#include "ui/EnterKey.h"
#include "ui/widgets/GridTranslation.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PhoneEdit.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/SearchFooter.h"
#include "ui/widgets/TextTranslation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Width of the number column. The name column, index 1, takes the spare width and is set to
// stretch again on each show.
constexpr int kNumberWidth = 50;
constexpr int kNameColumn = 1;

} // namespace

TClientsForm::TClientsForm(ClientTables &tables, ClientRegistration &registration,
                           ClientWindowCommands &commands, const MessageCatalogue &messages,
                           OperatorChannel &operatorChannel, QWidget *parent)
    : QDialog(parent)
    , m_tables(tables)
    , m_registration(registration)
    , m_commands(commands)
    , m_messages(messages)
    , m_deleteHint(u"Изтриване на избрания клиент"_s)
    , m_progressCaption(u"Активиране"_s)
{
    setObjectName(u"ClientsForm"_s);
    setWindowTitle(u"Клиенти"_s);
    setModal(true);
    resize(900, 500);

    m_delete = new QToolButton(this);
    m_delete->setObjectName(u"BtnDeleteRecord"_s);
    m_delete->setText(u"&Изтриване"_s);
    m_delete->setToolTip(plainToolTip(m_deleteHint));
    m_delete->setAccessibleDescription(m_deleteHint);
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_delete->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_delete, &QToolButton::clicked, this, &TClientsForm::BtnDeleteRecordClick);

    m_grid = new GridView(&tables.clientTable(), this);
    m_grid->setObjectName(u"ClientsGrid"_s);
    m_grid->setColumnWidths({kNumberWidth, ClientTables::kNameWidth, ClientTables::kPhoneWidth});
    m_grid->setStretchColumn(kNameColumn);
    m_footer = new SearchFooter(m_grid, this);

    m_nameLabel = plainLabel(u"Име"_s, this, u"JvLabel1"_s);
    m_phoneLabel = plainLabel(u"Телефон"_s, this, u"JvLabel2"_s);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"edName"_s);
    m_phone = new PhoneEdit(this);
    m_phone->setObjectName(u"edPhone"_s);
    m_register = new QPushButton(u"&Активиране"_s, this);
    m_register->setObjectName(u"bRegister"_s);
    // Enter in the name or phone field registers; elsewhere (the search field) it does not.
    m_register->setDefault(true);
    m_close = new QPushButton(u"&Затвори"_s, this);
    m_close->setObjectName(u"RzBitBtn1"_s);
    m_close->setAutoDefault(false);
    connect(m_register, &QPushButton::clicked, this, &TClientsForm::bRegisterClick);
    // The close button closes only when the phone field holds no invalid entry; otherwise the
    // window stays open.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (!m_phone->holdsInvalidInput())
            accept();
    });
    // Invalid phone input is reported through the operator channel, in the catalogue's current
    // wording.
    connect(m_phone, &PhoneEdit::invalidInput, &operatorChannel, [this, &operatorChannel] {
        operatorChannel.report(m_messages.text(u"lblstrInvalidInput"));
    });

    // progressStarted opens the blocking progress window, and finished closes it when one is open.
    connect(&m_registration, &ClientRegistration::progressStarted, this,
            &TClientsForm::showProgress);
    connect(&m_registration, &ClientRegistration::finished, this,
            &TClientsForm::registrationFinished);

    // The labels name their fields for assistive tools.
    m_nameLabel->setBuddy(m_name);
    m_phoneLabel->setBuddy(m_phone);
    auto *fields = new QVBoxLayout;
    fields->addWidget(m_nameLabel);
    fields->addWidget(m_name);
    fields->addWidget(m_phoneLabel);
    fields->addWidget(m_phone);
    fields->addWidget(m_register);
    fields->addStretch(1);
    fields->addWidget(m_close);

    auto *left = new QVBoxLayout;
    left->addWidget(m_delete, 0, Qt::AlignLeft);
    left->addWidget(m_grid, 1);
    left->addWidget(m_footer);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(fields);
    // The name field comes first: a key typed on opening must never reach the delete button.
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_register);
    setTabOrder(m_register, m_close);
    setTabOrder(m_close, m_delete);
    setTabOrder(m_delete, m_grid);
}

void TClientsForm::execute()
{
    // exec blocks until the window closes, and clientsEdited follows on every result, OK or Cancel
    // alike.
    exec();
    m_commands.clientsEdited();
}

void TClientsForm::showEvent(QShowEvent *event)
{
    // Every showing resets the window: delete is enabled, the name column stretches, both fields
    // are emptied, and focus goes to the name field once the base show has run.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_delete->setEnabled(true);
    m_grid->setStretchColumn(kNameColumn);
    m_name->clear();
    m_phone->clearToMask();
    QDialog::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}

void TClientsForm::done(int result)
{
    // Every close passes through done, Escape and the close box included, so the clients are saved
    // whatever the result.
    m_commands.saveClients();
    QDialog::done(result);
}

void TClientsForm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as its close button does; the phone field takes an Escape that
    // abandons a change itself, and a field holding an invalid entry keeps the window open.
    if (event->key() == Qt::Key_Escape) {
        // Escape clicks the close button, so it meets the same invalid-entry check.
        m_close->click();
        event->accept();
        return;
    }
    if (EnterKey::isEnter(event)) {
        if (focusWidget() == m_name || focusWidget() == m_phone)
            m_register->click();
        else
            EnterKey::clickFocusedButton(this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TClientsForm::bRegisterClick()
{
    // The field being left already reported its invalid content.
    if (m_phone->holdsInvalidInput() || m_registration.isWaiting())
        return;
    // The guard above keeps a second request from starting while one is still waiting.
    m_commands.registerClient(m_name->text(), m_phone->phoneText());
}

void TClientsForm::showProgress(const QString &text)
{
    // The progress window lives on the stack, and exec blocks until it closes. m_progress points
    // to it only for that time, so a finished signal outside the wait finds null and does nothing.
    QProgressDialog progress(this);
    progress.setObjectName(u"ActProgress"_s);
    progress.setWindowTitle(m_progressCaption);
    // Qt's own Cancel has no mnemonic.
    progress.setCancelButtonText(m_messages.text(u"lblstrCancel"));
    auto *label = new QLabel(&progress);
    label->setTextFormat(Qt::PlainText);
    progress.setLabel(label);
    // With no text, the phone number being registered is shown instead.
    progress.setLabelText(text.isEmpty() ? m_phone->phoneText() : text);
    progress.setRange(0, ClientRegistration::kBarEnd);
    // The bar stands full for the last seconds of the wait.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Connections to the stack window end when it is destroyed on return.
    connect(&m_registration, &ClientRegistration::progressChanged, &progress,
            &QProgressDialog::setValue);
    // Cancel, Escape or the close box: the wait ends, the request stays pending.
    connect(&progress, &QProgressDialog::canceled, &m_registration, &ClientRegistration::cancel);
    // finished fires on every close, including done(Accepted) from registrationFinished, so cancel
    // runs in that case as well.
    connect(&progress, &QDialog::finished, &m_registration, &ClientRegistration::cancel);
    m_progress = &progress;
    progress.exec();
    m_progress = nullptr;
}

void TClientsForm::registrationFinished()
{
    if (m_progress)
        m_progress->done(QDialog::Accepted);
}

void TClientsForm::BtnDeleteRecordClick()
{
    const ClientTables::Client client = m_tables.currentClient();
    // The question's first and second markers take the name and the phone of the current row. The
    // removal runs only through the callback given to Confirm::ask.
    const Confirm::Texts texts{m_messages.text(u"lblstrDeleteAsk").arg(client.name, client.phone),
                               m_messages.text(u"lblstrAskYes"), m_messages.text(u"lblstrAskNo")};
    Confirm::ask(this, texts, [this] { m_commands.removeCurrentClient(); });
}

void TClientsForm::registerTranslations(TranslationList &list)
{
    const auto text = [&list, this](int id, const QString &target, auto *w) {
        TextTranslation::addText(list, id, target, w, this);
    };
    TextTranslation::addCaption(list, this);
    GridTranslation::addGridBlock(list, 2, u"ClientsGrid"_s, m_grid, m_footer);
    list.add(
        20, u"BtnDeleteRecord.Hint"_s, m_deleteHint,
        [this](const QString &t) {
            m_deleteHint = t;
            m_delete->setToolTip(plainToolTip(t));
            m_delete->setAccessibleDescription(t);
        },
        this);
    text(21, u"BtnDeleteRecord.Caption"_s, m_delete);
    text(23, u"JvLabel1.Caption"_s, m_nameLabel);
    text(24, u"JvLabel2.Caption"_s, m_phoneLabel);
    text(25, u"bRegister.Caption"_s, m_register);
    text(26, u"RzBitBtn1.Caption"_s, m_close);
    list.add(
        27, u"ActProgress.Caption"_s, m_progressCaption,
        [this](const QString &t) { m_progressCaption = t; }, this);
    // Listed for the language files; this window has no second progress window to show it.
    list.add(
        28, u"JvProgressDialog2.Caption"_s, u"Активиране"_s, [](const QString &) {}, this);
}
