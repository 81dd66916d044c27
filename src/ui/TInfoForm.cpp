/*
 * Builds the modal information window: the program's name under a drop shadow, its version, the
 * data folder, and the modem and GSM versions that ModemState reports. Each version label is tied
 * to a Version entry holding the label, the ModemState getter, the built-in prefix and the prefix
 * in force. Both change signals and language switches redraw a version through showVersion.
 */
#include "ui/TInfoForm.h"

#include "i18n/TranslationList.h"
#include "modem/ModemState.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TextTranslation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TInfoForm::TInfoForm(const ModemState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(u"InfoForm"_s);
    setWindowTitle(u"Информация"_s);
    setFixedSize(452, 272);
    setModal(true);

    m_name = plainLabel(u"Varnel"_s, this);
    m_name->setObjectName(u"RzLabel1"_s);
    m_name->setAlignment(Qt::AlignCenter);
    QFont large = m_name->font();
    large.setPixelSize(32);
    large.setBold(true);
    m_name->setFont(large);
    auto *shadow = new QGraphicsDropShadowEffect(m_name);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(3);
    m_name->setGraphicsEffect(shadow);

    auto *version = plainLabel(QStringLiteral(VARNEL_VERSION), this);
    version->setAlignment(Qt::AlignCenter);
    // Empty until showDataFolder fills it. It is selectable so the path can be copied, and it
    // wraps when the path is long.
    m_dataFolder = plainLabel(QString(), this);
    m_dataFolder->setAlignment(Qt::AlignCenter);
    m_dataFolder->setWordWrap(true);
    m_dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    m_modemVersion = plainLabel(state.modemVersion(), box);
    m_modemVersion->setObjectName(u"lblModemVersion"_s);
    m_gsmVersion = plainLabel(state.gsmVersion(), box);
    m_gsmVersion->setObjectName(u"lblGSMVersion"_s);
    boxLayout->addWidget(m_modemVersion);
    boxLayout->addWidget(m_gsmVersion);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(version);
    layout->addWidget(m_dataFolder);
    layout->addWidget(box);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The core names what it reports with its built-in prefixes, which these labels start with.
    m_versions[0] = {m_modemVersion, &ModemState::modemVersion, m_modemVersion->text(),
                     m_modemVersion->text()};
    m_versions[1] = {m_gsmVersion, &ModemState::gsmVersion, m_gsmVersion->text(),
                     m_gsmVersion->text()};
    // Filled whether or not the window is shown.
    connect(&state, &ModemState::modemVersionChanged, this, [this] { showVersion(m_versions[0]); });
    connect(&state, &ModemState::gsmVersionChanged, this, [this] { showVersion(m_versions[1]); });
}

// Reads the report through the member-function pointer and swaps a leading built-in prefix for the
// current one. With built-in "A " and prefix "B ", the report "A 1.2" shows as "B 1.2"; a report
// without the prefix shows unchanged.
void TInfoForm::showVersion(const Version &version)
{
    const QString reported = (m_state.*version.reported)();
    version.label->setText(reported.startsWith(version.builtInPrefix)
                               ? version.prefix + reported.mid(version.builtInPrefix.size())
                               : reported);
}

void TInfoForm::showDataFolder(const QString &folder)
{
    // On Windows, forward slashes become backslashes; elsewhere the path shows as given.
    m_dataFolder->setText(QDir::toNativeSeparators(folder));
}

void TInfoForm::registerTranslations(TranslationList &list)
{
    TextTranslation::addCaption(list, this);
    TextTranslation::addText(list, 4, u"RzLabel1.Caption"_s, m_name, this);
    // A language switch keeps the versions the controller already reported (it does not report
    // them again until the next connect) and puts them under the language's prefix.
    for (int id : {5, 6}) {
        // Id 5 maps to index 0 (modem) and 6 to index 1 (GSM). The setter holds a reference into
        // m_versions, which is valid as long as the form exists.
        Version &version = m_versions[id - 5];
        list.add(
            id, version.label->objectName() + u".Caption"_s, version.builtInPrefix,
            [this, &version](const QString &t) {
                // The built-in prefix is never replaced, so reports are still recognised after any
                // number of switches.
                version.prefix = t;
                showVersion(version);
            },
            this);
    }
}
