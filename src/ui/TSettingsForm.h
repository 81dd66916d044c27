#pragma once

#include <QDialog>

class OperatorChannel;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class Settings;
class SettingsPanel;
class SettingsWindowCommands;
class TArchiveForm;
class TranslationList;

// The settings window: the port and supervision settings, the automatic-backup options and the
// backup, restore and import commands, which it sends to the console. Its controls edit the
// Settings values directly, since those values live in the controls while the program runs;
// OK takes the port from the port box, Cancel applies nothing.
class TSettingsForm final : public QDialog
{
    Q_OBJECT

public:
    TSettingsForm(Settings &settings, SettingsPanel &panel, SettingsWindowCommands &commands,
                  OperatorChannel &operatorChannel, TArchiveForm &archiveForm,
                  QWidget *parent = nullptr);

    // Fills the port list and the values; false, with the failure reported, when the port list
    // cannot be had, which counts as Cancel.
    bool prepare();
    // The main window's settings command: prepare, then show modally without blocking the
    // caller; OK ends in accepted().
    void openWindow();
    // prepare, then wait for the window; true when it closed with OK.
    bool execute();

    void registerTranslations(TranslationList &list);

    // The system tick shows the backup options every second.
    void showBackupOptions();

    QComboBox *cbPort() const { return m_port; }
    QToolButton *RzBitBtn1() const { return m_refresh; }
    QCheckBox *cbSupervision() const { return m_supervision; }
    QSpinBox *edSupervision() const { return m_supervisionTime; }
    QCheckBox *cbBackup() const { return m_backup; }
    QSpinBox *edBackup() const { return m_backupDays; }
    QLabel *lBackupDay() const { return m_backupDayLabel; }
    // The site's name; empty keeps the host name, shown as the field's placeholder.
    QLineEdit *edSite() const { return m_site; }
    QToolButton *BtnOK1() const { return m_ok; }
    QToolButton *BtnCancel1() const { return m_cancel; }
    QPushButton *BackupBtn() const { return m_backupBtn; }
    QPushButton *RestoreBtn() const { return m_restoreBtn; }
    QPushButton *bImport() const { return m_importBtn; }
    // Opens the alerts page (alertsRequested).
    QPushButton *btnAlerts() const { return m_alertsBtn; }
    // Opens the broker's page (mqttRequested); the page gives it its text.
    QPushButton *btnMqtt() const { return m_mqttBtn; }
    // Built when asked for, never at start-up: an open dialog watches the folder it shows, and
    // every file the console replaces there would cost the window thread an update.
    QFileDialog *ImportDBDialog();
    QString importFilter() const { return m_importFilter; }

    void RzBitBtn1Click();
    void btnOkClick();
    void btnCancelClick();
    void BackupBtnClick();
    void RestoreBtnClick();
    void restoreChosenArchive();
    void bImportClick();

signals:
    // The alerts page is wanted; it opens over this window.
    void alertsRequested();
    // The broker's page is wanted; it opens over this window.
    void mqttRequested();

protected:
    // Enter confirms (OK) unless the focus is on another button; Escape cancels.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildPanel();
    void setImportFilter(const QString &filter);
    // Shows the port list and values held in the settings.
    void showValues();
    Settings &m_settings;
    SettingsPanel &m_panel;
    SettingsWindowCommands &m_commands;
    OperatorChannel &m_operator;
    TArchiveForm &m_archiveForm;

    QToolButton *m_ok;
    QToolButton *m_cancel;
    QLabel *m_portLabel;
    QComboBox *m_port;
    QToolButton *m_refresh;
    QPushButton *m_backupBtn;
    QPushButton *m_restoreBtn;
    QPushButton *m_alertsBtn = nullptr;
    QPushButton *m_mqttBtn = nullptr;
    QPushButton *m_importBtn;
    QCheckBox *m_backup;
    QSpinBox *m_backupDays;
    QLabel *m_backupDayLabel;
    QCheckBox *m_supervision;
    QSpinBox *m_supervisionTime;
    QLabel *m_supervisionLabel;
    QLabel *m_siteLabel;
    QLineEdit *m_site;
    QFileDialog *m_importDialog = nullptr;
    QString m_importFilter;
    bool m_showingValues = false;
};
