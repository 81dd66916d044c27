#pragma once

#include "registration/ClientRegistration.h"

#include <QDialog>

class ClientTables;
class ClientWindowCommands;
class GridView;
class MessageCatalogue;
class OperatorChannel;
class PhoneEdit;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QToolButton;
class SearchFooter;
class TranslationList;

// The client window: the Client table with its search bar, the name and masked phone fields,
// registration with its progress window, and removal of the current client. Closing it saves
// the Client table; the main window then rebuilds the Device table (execute).
class TClientsForm final : public QDialog
{
    Q_OBJECT

public:
    // The registration's wait is shown from its signals; every command goes to commands; the
    // delete question is composed from messages' holders.
    TClientsForm(ClientTables &tables, ClientRegistration &registration,
                 ClientWindowCommands &commands, const MessageCatalogue &messages,
                 OperatorChannel &operatorChannel, QWidget *parent = nullptr);

    // The main window's "Клиенти" command: shows the window modally and, once it has closed
    // and saved the Client table, rebuilds the Device table keeping Status and Battery.
    void execute();

    void registerTranslations(TranslationList &list);

    GridView *ClientsGrid() const { return m_grid; }
    SearchFooter *searchFooter() const { return m_footer; }
    QToolButton *BtnDeleteRecord() const { return m_delete; }
    QLineEdit *edName() const { return m_name; }
    PhoneEdit *edPhone() const { return m_phone; }
    QPushButton *bRegister() const { return m_register; }
    QPushButton *RzBitBtn1() const { return m_close; }
    // The registration progress window; null while no registration waits.
    QProgressDialog *ActProgress() const { return m_progress; }

    void bRegisterClick();
    // Asks first, naming the client; No is the default answer.
    void BtnDeleteRecordClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showProgress(const QString &text);
    void registrationFinished();

    ClientTables &m_tables;
    ClientRegistration &m_registration;
    ClientWindowCommands &m_commands;
    const MessageCatalogue &m_messages;
    GridView *m_grid;
    SearchFooter *m_footer;
    QToolButton *m_delete;
    QString m_deleteHint;
    QLabel *m_nameLabel;
    QLabel *m_phoneLabel;
    QLineEdit *m_name;
    PhoneEdit *m_phone;
    QPushButton *m_register;
    QPushButton *m_close;
    QProgressDialog *m_progress = nullptr;
    QString m_progressCaption;
};
