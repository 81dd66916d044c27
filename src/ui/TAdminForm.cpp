/*
 * Builds the administrator window and keeps it in step with the modem state and the trace file.
 * The constructor lays out the six indicator labels, the dial field and button, the two time
 * labels and the read-only memo. It also ties the state's statusReported signal to StatusUpdate.
 * After bindTrace, trace lines and trims reach appendMemo and trimMemo. While the window is hidden
 * they only collect in m_pendingLines and m_pendingTrim, and catchUpMemo puts them into the memo
 * when the window is shown or when TraceMemo hands the memo out.
 */
#include "ui/TAdminForm.h"

#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationList.h"
#include "modem/ModemState.h"
#include "modem/TraceFile.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TextTranslation.h"

#include <algorithm>

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Object names of the six indicator labels, in the order of kPrefixes and of the flags that
// ModemState::indicators returns. registerTranslations builds their targets from these names, so
// bit 0 becomes lblGSMExist.Caption under id 7 and bit 5 becomes lblRegisterted.Caption under id
// 12.
const std::array<QString, 6> kIndicatorNames = {u"lblGSMExist"_s,   u"lblMediaLost"_s,
                                                u"lblGSMTrouble"_s, u"lblSIMTrouble"_s,
                                                u"lblPINFail"_s,    u"lblRegisterted"_s};

} // namespace

TAdminForm::TAdminForm(const ModemState &state, const MessageCatalogue &messages, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_state(state)
    , m_messages(messages)
{
    setObjectName(u"AdminForm"_s);
    // Escape puts the window away, as it does every dialog of the console.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    setWindowTitle(u"AdminForm"_s);
    resize(640, 560);

    m_gsmGroup = new QGroupBox(u" GSM Status "_s, this);
    m_gsmGroup->setObjectName(u"RzGroupBox1"_s);
    auto *gsmLayout = new QVBoxLayout(m_gsmGroup);
    // Fixed-width type so the words stand one under the other.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    for (std::size_t bit = 0; bit < m_indicators.size(); ++bit) {
        // Until the first status report: the prefix alone.
        m_indicators[bit] = plainLabel(kPrefixes[bit], m_gsmGroup, kIndicatorNames[bit]);
        m_indicators[bit]->setFont(fixed);
        gsmLayout->addWidget(m_indicators[bit]);
    }
    m_modemGroup = new QGroupBox(u" Modem Status "_s, this);
    m_modemGroup->setObjectName(u"RzGroupBox2"_s);

    m_dialEdit = new QLineEdit(this);
    m_dialEdit->setObjectName(u"RzEdit1"_s);
    m_dialButton = new QPushButton(u"&Набиране"_s, this);
    m_dialButton->setObjectName(u"RzBitBtn1"_s);
    // The text is read at the moment of the click and sent as typed; nothing here checks it.
    connect(m_dialButton, &QPushButton::clicked, this,
            [this] { emit RzBitBtn1Click(m_dialEdit->text()); });

    m_last = plainLabel(u"lblLast"_s, this, u"lblLast"_s);
    m_next = plainLabel(u"lblNext"_s, this, u"lblNext"_s);

    m_memo = new QPlainTextEdit(u"TraceMemo"_s, this);
    m_memo->setObjectName(u"TraceMemo"_s);
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *panel = new QGridLayout;
    panel->addWidget(m_gsmGroup, 0, 0, 3, 1);
    panel->addWidget(m_modemGroup, 0, 1, 1, 2);
    panel->addWidget(m_dialEdit, 1, 1);
    panel->addWidget(m_dialButton, 1, 2);
    auto *times = new QVBoxLayout;
    times->addWidget(m_last);
    times->addWidget(m_next);
    panel->addLayout(times, 2, 1, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(m_memo, 1);

    connect(&state, &ModemState::statusReported, this, &TAdminForm::StatusUpdate);
}

void TAdminForm::StatusUpdate()
{
    // indicators turns the raw GSM status into six flags indexed like kPrefixes. The yes and no
    // words are fetched on each report, so a language change shows at the next report. With bit 5
    // set, the last label reads the Registered prefix followed by the yes word.
    const std::array<bool, 6> on = ModemState::indicators(m_state.GSMStatus());
    const QString yes = m_messages.text(u"lblStrYes");
    const QString no = m_messages.text(u"lblstrNo");
    for (std::size_t bit = 0; bit < m_indicators.size(); ++bit)
        m_indicators[bit]->setText(kPrefixes[bit] + (on[bit] ? yes : no));
}

void TAdminForm::bindTrace(const TraceFile &trace)
{
    connect(&trace, &TraceFile::memoAppended, this, &TAdminForm::appendMemo);
    connect(&trace, &TraceFile::memoTrimmed, this, &TAdminForm::trimMemo);
}

QPlainTextEdit *TAdminForm::TraceMemo() const
{
    // Although this method is const, it may change the memo, because the pending members are
    // mutable. A caller reading the memo while the window is hidden therefore still sees every
    // line.
    catchUpMemo();
    return m_memo;
}

void TAdminForm::showEvent(QShowEvent *event)
{
    catchUpMemo();
    QWidget::showEvent(event);
}

void TAdminForm::appendMemo(const QString &line)
{
    // A hidden memo costs nothing per trace line; a flood of SMS writes many.
    if (isVisible())
        m_memo->appendPlainText(line);
    else
        m_pendingLines.append(line);
}

// When visible, the oldest lines go at once. When hidden, the count is taken first from memo lines
// not yet counted, then from the waiting lines, and any rest beyond both is dropped. Example: a
// memo of 10 lines, 4 already counted, and a trim of 8 give fromMemo = min(8, 6) = 6;
// m_pendingTrim becomes 10 and the first 2 waiting lines are removed.
void TAdminForm::trimMemo(int count)
{
    if (isVisible()) {
        removeMemoLines(count);
        return;
    }
    // The oldest lines are the memo's own first, then the waiting ones.
    const int fromMemo = std::min(count, m_memo->document()->blockCount() - m_pendingTrim);
    m_pendingTrim += fromMemo;
    m_pendingLines.remove(0, std::min<qsizetype>(count - fromMemo, m_pendingLines.size()));
}

void TAdminForm::removeMemoLines(int count) const
{
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    cursor.removeSelectedText();
}

// Waiting lines go in with one appendPlainText call, joined by newlines so each still becomes its
// own line. Only then are the counted oldest lines removed, and both pending members end empty.
void TAdminForm::catchUpMemo() const
{
    // Lines first: a trim removes up to the start of the line after the last one it takes.
    if (!m_pendingLines.isEmpty())
        m_memo->appendPlainText(m_pendingLines.join(u'\n'));
    m_pendingLines.clear();
    if (m_pendingTrim > 0)
        removeMemoLines(m_pendingTrim);
    m_pendingTrim = 0;
}

void TAdminForm::registerTranslations(TranslationList &list)
{
    auto add = [&list, this](int id, const QString &target, const QString &builtIn,
                             TranslationList::Setter setter) {
        list.add(id, target, builtIn, std::move(setter), this);
    };
    // The ids are fixed: 3 is the memo, 4 and 5 the times, 6 and 13 the group titles, 7 to 12 the
    // indicators and 14 the dial button. The add helper registers each entry with this window as
    // its owner.
    TextTranslation::addCaption(list, this);
    // A switch replaces the memo's lines with the listed ones, as the design value does.
    add(3, u"TraceMemo.Lines"_s, m_memo->toPlainText().replace(u'\n', u"\r\n"_s),
        [this](const QString &t) {
            // The language's text replaces the memo, lines still waiting included.
            m_pendingLines.clear();
            // The counted trim is dropped together with the waiting lines, since it referred to
            // memo lines that setPlainText replaces. Removing the carriage returns undoes the \r\n
            // form given to the built-in value.
            m_pendingTrim = 0;
            m_memo->setPlainText(QString(t).remove(u'\r'));
        });
    TextTranslation::addText(list, 4, u"lblLast.Caption"_s, m_last, this);
    TextTranslation::addText(list, 5, u"lblNext.Caption"_s, m_next, this);
    add(6, u"RzGroupBox1.Caption"_s, m_gsmGroup->title(),
        [this](const QString &t) { m_gsmGroup->setTitle(t); });
    // A translated indicator caption stands only until the next status report, when StatusUpdate
    // writes the prefix and the yes or no word again.
    for (std::size_t bit = 0; bit < m_indicators.size(); ++bit) {
        TextTranslation::addText(list, 7 + int(bit), kIndicatorNames[bit] + u".Caption"_s,
                                 m_indicators[bit], this);
    }
    add(13, u"RzGroupBox2.Caption"_s, m_modemGroup->title(),
        [this](const QString &t) { m_modemGroup->setTitle(t); });
    add(14, u"RzBitBtn1.Caption"_s, m_dialButton->text(),
        [this](const QString &t) { m_dialButton->setText(t); });
}
