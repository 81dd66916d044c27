/*
 * Builds the fixed-size modal information dialog: a large shadowed program name, the build
 * version, and a group box with the modem and GSM version labels, closed by OK. The version labels
 * start from the state's current texts and then follow its change signals. registerTranslations
 * hands the caption and three labels to a translation list under a number and a key.
 */
#include "modem/TInfoForm.h"

#include "app/PlainLabel.h"
#include "i18n/TranslationList.h"
#include "modem/ModemState.h"

#include <QDialogButtonBox>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TInfoForm::TInfoForm(const ModemState &state, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"InfoForm"_qs);
    setWindowTitle(u"Информация"_qs);
    setFixedSize(452, 272);
    setModal(true);

    m_name = plainLabel(u"Varnel"_qs, this);
    m_name->setObjectName(u"RzLabel1"_qs);
    m_name->setAlignment(Qt::AlignCenter);
    QFont large = m_name->font();
    large.setPixelSize(32);
    large.setBold(true);
    m_name->setFont(large);
    auto *shadow = new QGraphicsDropShadowEffect(m_name);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(3);
    m_name->setGraphicsEffect(shadow);

    // The build version comes from the VARNEL_VERSION macro and is not registered for translation.
    auto *version = plainLabel(QStringLiteral(VARNEL_VERSION), this);
    version->setAlignment(Qt::AlignCenter);

    auto *box = new QGroupBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    m_modemVersion = plainLabel(state.modemVersion(), box);
    m_modemVersion->setObjectName(u"lblModemVersion"_qs);
    m_gsmVersion = plainLabel(state.gsmVersion(), box);
    m_gsmVersion->setObjectName(u"lblGSMVersion"_qs);
    boxLayout->addWidget(m_modemVersion);
    boxLayout->addWidget(m_gsmVersion);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(version);
    layout->addWidget(box);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Filled whether or not the window is shown.
    connect(&state, &ModemState::modemVersionChanged, m_modemVersion, &QLabel::setText);
    // The state signals only real changes, so the labels take its current texts above and depend
    // on these connections for later updates.
    connect(&state, &ModemState::gsmVersionChanged, m_gsmVersion, &QLabel::setText);
}

void TInfoForm::registerTranslations(TranslationList &list)
{
    // Registered under id 1 and key "Caption", with the current title as its default text.
    list.add(1, u"Caption"_qs, windowTitle(), [this](const QString &t) { setWindowTitle(t); },
             this);
    const QList<std::pair<int, QLabel *>> labels = {
        {4, m_name}, {5, m_modemVersion}, {6, m_gsmVersion}};
    for (const auto &[id, label] : labels) {
        // Keys are the object name plus ".Caption", e.g. "lblModemVersion.Caption"; the label's
        // current text is passed as the default.
        list.add(id, label->objectName() + u".Caption"_qs, label->text(),
                 [target = label](const QString &t) { target->setText(t); }, this);
    }
}
