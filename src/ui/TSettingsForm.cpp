/*
 * Builds the modal settings dialog: a toolbar with OK and Cancel above a grid of port, backup,
 * supervision and site controls. Each control writes its change straight into Settings. showValues
 * refills the controls from Settings and sets m_showingValues while it reloads the port list.
 * prepare lets the panel fill the port list under the operator's guard before showing the values;
 * openWindow and execute both depend on it. OK applies the panel, while backup, restore, import,
 * alerts and broker go to the console's commands, the archive form or signals.
 * registerTranslations maps each caption, hint and the import filter to a numbered target.
 */
#include "ui/TSettingsForm.h"

#include "common/OperatorChannel.h"
#include "config/Settings.h"
#include "config/SettingsPanel.h"
#include "console/WindowCommands.h"
#include "i18n/TranslationList.h"
#include "storage/OpenDialogFilter.h"
#include "ui/EnterKey.h"
#include "ui/TArchiveForm.h"
#include "ui/widgets/ControlNames.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/TextTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The hint as given, kept beside the escaped tool tip that shows it.
QString hintOf(const QWidget *w)
{
    // The raw hint is kept in the "hint" property because the tool tip holds an escaped form. The
    // translation list reads the raw text back from here.
    return w->property("hint").toString();
}

void setHint(QWidget *w, const QString &hint)
{
    // The property, the tool tip and the accessible description always change together here.
    w->setProperty("hint", hint);
    w->setToolTip(plainToolTip(hint));
    w->setAccessibleDescription(hint);
}

QToolButton *toolButton(const QString &name, const QString &caption, const QString &hint,
                        QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    setHint(button, hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

QPushButton *wideButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Without auto-default, Enter does not fire these buttons; keyPressEvent handles Enter
    // instead.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TSettingsForm::TSettingsForm(Settings &settings, SettingsPanel &panel,
                             SettingsWindowCommands &commands, OperatorChannel &operatorChannel,
                             TArchiveForm &archiveForm, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_panel(panel)
    , m_commands(commands)
    , m_operator(operatorChannel)
    , m_archiveForm(archiveForm)
{
    setObjectName(u"SettingsForm"_s);
    setWindowTitle(u"Настройки"_s);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildPanel(), 1);
    resize(437, 251);

    // The filter uses pipe-separated pairs, which OpenDialogFilter::nameFilters converts when the
    // import dialog is built.
    setImportFilter(u"SQL Data base(*.db)|*.db|All files(*.*) |*.*"_s);

    showValues();
}

QWidget *TSettingsForm::buildToolbar()
{
    auto *bar = new QWidget(this);
    m_ok = toolButton(u"BtnOK1"_s, u"&Потвърди"_s, u"OK"_s, QStyle::SP_DialogOkButton, this);
    m_cancel =
        toolButton(u"BtnCancel1"_s, u"&Откажи"_s, u"Cancel"_s, QStyle::SP_DialogCancelButton, this);
    connect(m_ok, &QToolButton::clicked, this, &TSettingsForm::btnOkClick);
    connect(m_cancel, &QToolButton::clicked, this, &TSettingsForm::btnCancelClick);

    auto *row = new QHBoxLayout(bar);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    row->addStretch(1);
    return bar;
}

QWidget *TSettingsForm::buildPanel()
{
    auto *panel = new QWidget(this);

    m_portLabel = new QLabel(u"Порт"_s, panel);
    // The object name RzLabel1 is also the translation target "RzLabel1.Caption".
    m_portLabel->setObjectName(u"RzLabel1"_s);
    m_portLabel->setTextFormat(Qt::PlainText);
    m_port = new QComboBox(panel);
    m_port->setObjectName(u"cbPort"_s);
    m_port->setEditable(true);
    // With NoInsert, typed port text never adds list items; it reaches the settings through
    // setPortText.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_refresh = new QToolButton(panel);
    m_refresh->setObjectName(u"RzBitBtn1"_s);
    m_refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ControlNames::mark(m_refresh, u"lblstrPortRefresh");
    m_portLabel->setBuddy(m_port);
    // The list's own text field, where a port may be typed.
    ControlNames::mark(m_port->lineEdit(), u"lblstrPort");

    m_backupBtn = wideButton(u"BackupBtn"_s, u"&Архивиране"_s, panel);
    m_restoreBtn = wideButton(u"RestoreBtn"_s, u"&Възстановяване"_s, panel);
    m_importBtn = wideButton(u"bImport"_s, u"&Импортиране на база данни"_s, panel);
    m_alertsBtn = wideButton(u"btnAlerts"_s, u"Известия по &е-поща"_s, panel);
    m_mqttBtn = wideButton(u"btnMqtt"_s, QString(), panel);

    m_backup = new QCheckBox(u"Ато&матично архивиране "_s, panel);
    m_backup->setObjectName(u"cbBackup"_s);
    m_backupDays = new QSpinBox(panel);
    m_backupDays->setObjectName(u"edBackup"_s);
    m_backupDays->setRange(static_cast<int>(Settings::kMinBackupDays),
                           static_cast<int>(Settings::kMaxBackupDays));
    ControlNames::mark(m_backupDays, u"lblstrBackupDays");
    m_backupDayLabel = new QLabel(u"дни (1-10)"_s, panel);
    m_backupDayLabel->setObjectName(u"lBackupDay"_s);
    m_backupDayLabel->setTextFormat(Qt::PlainText);
    // Shown by the main window's system tick.
    m_backupDayLabel->setVisible(false);

    m_supervision = new QCheckBox(u"&Супервизиране на модем"_s, panel);
    m_supervision->setObjectName(u"cbSupervision"_s);
    m_supervisionTime = new QSpinBox(panel);
    m_supervisionTime->setObjectName(u"edSupervision"_s);
    m_supervisionTime->setRange(static_cast<int>(Settings::kMinSupervisionTime),
                                static_cast<int>(Settings::kMaxSupervisionTime));
    setHint(m_supervisionTime, u"секунди от 10 до 300"_s);
    ControlNames::mark(m_supervisionTime, u"lblstrSupervisionTime");
    m_supervisionLabel = new QLabel(u"секунди"_s, panel);
    m_supervisionLabel->setObjectName(u"lSupervision"_s);
    m_supervisionLabel->setTextFormat(Qt::PlainText);

    m_siteLabel = new QLabel(u"Обект"_s, panel);
    m_siteLabel->setObjectName(u"lSite"_s);
    m_siteLabel->setTextFormat(Qt::PlainText);
    m_site = new QLineEdit(panel);
    m_site->setObjectName(u"edSite"_s);
    m_site->setMaxLength(int(Settings::kMaxSiteName));
    m_siteLabel->setBuddy(m_site);

    auto *grid = new QGridLayout(panel);
    grid->addWidget(m_portLabel, 0, 0);
    grid->addWidget(m_port, 1, 0);
    grid->addWidget(m_refresh, 1, 1);
    grid->addWidget(m_backupBtn, 2, 0, 1, 2);
    grid->addWidget(m_restoreBtn, 3, 0, 1, 2);
    grid->addWidget(m_importBtn, 4, 0, 1, 2);
    grid->addWidget(m_backup, 0, 2, 1, 2);
    grid->addWidget(m_backupDays, 1, 2);
    grid->addWidget(m_backupDayLabel, 1, 3);
    grid->addWidget(m_supervision, 2, 2, 1, 2);
    grid->addWidget(m_supervisionTime, 3, 2);
    grid->addWidget(m_supervisionLabel, 3, 3);
    grid->addWidget(m_siteLabel, 5, 0);
    grid->addWidget(m_site, 5, 1, 1, 3);
    grid->addWidget(m_alertsBtn, 6, 0, 1, 2);
    grid->addWidget(m_mqttBtn, 6, 2, 1, 2);
    // The empty row 7 takes the extra height, so the controls stay packed at the top.
    grid->setRowStretch(7, 1);

    connect(m_refresh, &QToolButton::clicked, this, &TSettingsForm::RzBitBtn1Click);
    connect(m_backupBtn, &QPushButton::clicked, this, &TSettingsForm::BackupBtnClick);
    connect(m_restoreBtn, &QPushButton::clicked, this, &TSettingsForm::RestoreBtnClick);
    // The archive browser reports the operator's choice only by being accepted.
    connect(&m_archiveForm, &QDialog::accepted, this, &TSettingsForm::restoreChosenArchive);
    connect(m_importBtn, &QPushButton::clicked, this, &TSettingsForm::bImportClick);
    connect(m_alertsBtn, &QPushButton::clicked, this, &TSettingsForm::alertsRequested);
    connect(m_mqttBtn, &QPushButton::clicked, this, &TSettingsForm::mqttRequested);

    // The controls are where the values live: every change goes straight into the settings.
    connect(m_port, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showingValues)
            m_settings.setComIndex(index);
    });
    connect(m_port, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_showingValues)
            m_settings.setPortText(text);
    });
    // These have no guard, so when showValues sets them, the same value is written back.
    connect(m_backup, &QCheckBox::toggled, this, [this](bool on) { m_settings.backup = on; });
    connect(m_backupDays, &QSpinBox::valueChanged, this,
            [this](int days) { m_settings.setBackupDays(days); });
    connect(m_supervision, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.supervision = on; });
    connect(m_supervisionTime, &QSpinBox::valueChanged, this,
            [this](int seconds) { m_settings.setSupervisionTime(seconds); });
    // textEdited fires only on operator edits, so setText in showValues does not write the name
    // back.
    connect(m_site, &QLineEdit::textEdited, this,
            [this](const QString &name) { m_settings.setSiteName(name); });
    return panel;
}

void TSettingsForm::showValues()
{
    m_showingValues = true;
    m_port->clear();
    m_port->addItems(m_settings.portList());
    m_port->setCurrentIndex(m_settings.comIndex());
    // The edit text is set after the index, so the stored port text replaces the selected item's
    // text.
    m_port->setEditText(m_settings.portText());
    m_showingValues = false;

    m_backup->setChecked(m_settings.backup);
    // std::trunc drops any fraction of the stored value before the spin box takes it.
    m_backupDays->setValue(static_cast<int>(std::trunc(m_settings.backupDays())));
    m_supervision->setChecked(m_settings.supervision);
    m_supervisionTime->setValue(static_cast<int>(std::trunc(m_settings.supervisionTime())));
    m_site->setText(m_settings.siteName());
    // The placeholder shows what settings.site() returns while the name field is empty.
    m_site->setPlaceholderText(m_settings.site());
}

bool TSettingsForm::prepare()
{
    // guarded reports whether the fill succeeded; the values are shown either way.
    const bool filled = m_operator.guarded([this] { m_panel.fillPortList(); });
    showValues();
    return filled;
}

void TSettingsForm::openWindow()
{
    // If the port list could not be filled, the dialog ends as rejected without being shown.
    if (prepare())
        open();
    else
        done(QDialog::Rejected);
}

bool TSettingsForm::execute()
{
    // The dialog is shown only after a successful prepare, and this returns false both on failure
    // and on cancel.
    return prepare() && exec() == QDialog::Accepted;
}

void TSettingsForm::showBackupOptions()
{
    m_backup->setVisible(true);
    m_backupDays->setVisible(true);
    m_backupDayLabel->setVisible(true);
    m_importBtn->setVisible(true);
}

void TSettingsForm::RzBitBtn1Click()
{
    // The rescan's result is ignored; the controls are refilled either way.
    m_operator.guarded([this] { m_panel.EnumerateCOMPorts(); });
    showValues();
}

void TSettingsForm::btnOkClick()
{
    // The panel applies before accept, so anyone listening for accepted sees the applied values.
    m_panel.apply();
    accept();
}

void TSettingsForm::keyPressEvent(QKeyEvent *event)
{
    if (EnterKey::isEnter(event)) {
        // Enter clicks the focused button if there is one, and otherwise confirms, so Enter in a
        // field acts as OK.
        if (!EnterKey::clickFocusedButton(this))
            m_ok->click();
        // Accepting the event keeps QDialog from handling the same Enter again.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSettingsForm::btnCancelClick()
{
    reject();
}

void TSettingsForm::BackupBtnClick()
{
    m_commands.backUpNow();
}

void TSettingsForm::RestoreBtnClick()
{
    // The archive browser is a window of its own: nothing waits for the operator's choice.
    m_archiveForm.open();
}

void TSettingsForm::restoreChosenArchive()
{
    const QString chosen = m_archiveForm.chosenArchive();
    // A cancelled or empty choice restores nothing.
    if (!chosen.isEmpty())
        m_commands.restoreBackup(chosen);
}

QFileDialog *TSettingsForm::ImportDBDialog()
{
    // The dialog is built on demand with the current filter, and again after each bImportClick
    // deletes it.
    if (!m_importDialog) {
        m_importDialog = new QFileDialog(this);
        m_importDialog->setObjectName(u"ImportDBDialog"_s);
        m_importDialog->setFileMode(QFileDialog::ExistingFile);
        m_importDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_importDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_importDialog->setNameFilters(OpenDialogFilter::nameFilters(m_importFilter));
    }
    return m_importDialog;
}

void TSettingsForm::bImportClick()
{
    const bool accepted = ImportDBDialog()->exec() == QDialog::Accepted;
    // value(0) gives an empty string when nothing was selected, which then skips the import.
    const QString file = accepted ? m_importDialog->selectedFiles().value(0) : QString();
    // Let go of it, and with it of its watch on the folder.
    m_importDialog->deleteLater();
    m_importDialog = nullptr;
    if (!file.isEmpty())
        m_commands.importContacts(file);
}

void TSettingsForm::setImportFilter(const QString &filter)
{
    m_importFilter = filter;
    // An existing dialog follows the new filter at once; otherwise the filter is used when the
    // dialog is next built.
    if (m_importDialog)
        m_importDialog->setNameFilters(OpenDialogFilter::nameFilters(filter));
}

void TSettingsForm::registerTranslations(TranslationList &list)
{
    // The generic parameter lets any widget type that TextTranslation::addText takes be passed.
    const auto text = [&list, this](int id, const QString &target, auto *w) {
        TextTranslation::addText(list, id, target, w, this);
    };
    const auto hint = [&list, this](int id, const QString &target, QWidget *w) {
        // The default is the current raw hint, and a translation goes through setHint so the tool
        // tip and description follow it.
        list.add(
            id, target, hintOf(w), [w](const QString &t) { setHint(w, t); }, this);
    };
    TextTranslation::addCaption(list, this);
    text(2, u"lBackupDay.Caption"_s, m_backupDayLabel);
    text(3, u"lSupervision.Caption"_s, m_supervisionLabel);
    text(4, u"RzLabel1.Caption"_s, m_portLabel);
    text(5, u"cbBackup.Caption"_s, m_backup);
    text(6, u"RestoreBtn.Caption"_s, m_restoreBtn);
    text(7, u"BackupBtn.Caption"_s, m_backupBtn);
    text(8, u"bImport.Caption"_s, m_importBtn);
    hint(9, u"edSupervision.Hint"_s, m_supervisionTime);
    text(10, u"cbSupervision.Caption"_s, m_supervision);
    hint(11, u"BtnOK1.Hint"_s, m_ok);
    text(12, u"BtnOK1.Caption"_s, m_ok);
    hint(13, u"BtnCancel1.Hint"_s, m_cancel);
    text(14, u"BtnCancel1.Caption"_s, m_cancel);
    // A translated filter goes through setImportFilter, so an existing import dialog takes it too.
    list.add(
        15, u"ImportDBDialog.Filter"_s, m_importFilter,
        [this](const QString &t) { setImportFilter(t); }, this);
    text(16, u"lSite.Caption"_s, m_siteLabel);
    text(17, u"btnAlerts.Caption"_s, m_alertsBtn);
}
