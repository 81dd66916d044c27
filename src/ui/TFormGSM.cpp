/*
 * Builds the console's main window as a display: a toolbar, three grey status rows, the Problem
 * grid with its search footer, and a status bar with a one-second clock. The core drives it
 * through the show methods. Operator actions come back as signals, which the buttons, the battery
 * row and the shortcuts forward. Once askBeforeExit has supplied a catalogue, an operator's close
 * is held back until the exit question is confirmed, and every close that goes through emits
 * FormClose. Ctrl+K does nothing until setServiceWindows has named both windows.
 */
#include "ui/TFormGSM.h"

#include "common/Table.h"
#include "i18n/MessageCatalogue.h"
#include "i18n/TranslationList.h"
#include "ui/Confirm.h"
#include "ui/widgets/BlinkingLabel.h"
#include "ui/widgets/ClickablePanel.h"
#include "ui/widgets/CommandButton.h"
#include "ui/widgets/ControlNames.h"
#include "ui/widgets/GridTranslation.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SearchFooter.h"
#include "ui/widgets/TextTranslation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kRowBackground(230, 230, 230);

// Returns a copy of base sized in pixels, with its weight set either way; the family and other
// settings carry over from the window font.
QFont pixelFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Without auto-fill, a child widget does not paint its palette's Window colour, so the grey would
// not show. The widget is returned so that a new one can be wrapped in the call.
QWidget *greyRow(QWidget *row)
{
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, kRowBackground);
    row->setPalette(palette);
    return row;
}

} // namespace

TFormGSM::TFormGSM(Table *problems, QWidget *parent)
    : QMainWindow(parent)
    , m_problems(problems)
{
    setObjectName(u"FormGSM"_s);
    // The design title; start-up replaces it once the language is chosen.
    setWindowTitle(u"GSM Модем"_s);
    setFont(QFont(u"Tahoma"_s));
    resize(812, 966);

    QStyle *look = style();
    // The toolbar's image list. A position in it is the image number the buttons use: 0 and 2 are
    // the connect button's two pictures, 7 is exit and 8 is battery.
    m_images = {look->standardIcon(QStyle::SP_MediaPlay),
                look->standardIcon(QStyle::SP_DialogApplyButton),
                look->standardIcon(QStyle::SP_MediaStop),
                look->standardIcon(QStyle::SP_DirHomeIcon),
                look->standardIcon(QStyle::SP_FileDialogDetailedView),
                look->standardIcon(QStyle::SP_FileDialogContentsView),
                look->standardIcon(QStyle::SP_MessageBoxInformation),
                look->standardIcon(QStyle::SP_DialogCloseButton),
                look->standardIcon(QStyle::SP_MessageBoxWarning)};

    // Must come after the image list, since each button takes its icon from m_images by number.
    buildToolbar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildStatusRows());

    m_problemsGrid = new GridView(problems, central);
    m_problemsGrid->setObjectName(u"ProblemsGrid"_s);
    m_problemsGrid->setFont(pixelFont(font(), 13, true));
    m_problemsGrid->setColumnWidths({50, 415, 175, 145});
    m_problemsGrid->setStretchColumn(1);
    ControlNames::mark(m_problemsGrid, u"lblstrProblemsGrid", u"lblstrGridInfo");
    // The search footer works on this grid and sits right below it; only the grid gets the spare
    // height (stretch 1).
    m_problemsSearch = new SearchFooter(m_problemsGrid, central);
    layout->addWidget(m_problemsGrid, 1);
    layout->addWidget(m_problemsSearch);
    setCentralWidget(central);

    buildStatusBar();

    addToggleShortcuts(this);
}

void TFormGSM::addToggleShortcuts(QWidget *window)
{
    // Shift and Alt are not looked at: Ctrl+K with any of them acts the same.
    for (const Qt::KeyboardModifiers extra :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::AltModifier), Qt::ShiftModifier | Qt::AltModifier}) {
        const QKeyCombination key(Qt::ControlModifier | extra, Qt::Key_K);
        // A shortcut parented to a window fires only while that window is active, so each window
        // needs its own set; all of them lead to FormShortCut.
        auto *shortcut = new QShortcut(QKeySequence(key), window);
        connect(shortcut, &QShortcut::activated, this, &TFormGSM::FormShortCut);
    }
}

void TFormGSM::buildToolbar()
{
    auto *bar = addToolBar(u"RzToolbar1"_s);
    bar->setObjectName(u"RzToolbar1"_s);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setVisible(false);

    // Makes one command button. The image number indexes m_images through value(), which gives an
    // empty icon for a number out of range. A null signal leaves the click unconnected for the
    // caller to wire. The third argument is true for BtnPlay alone.
    auto add = [this, bar](const QString &name, const QString &caption, const QString &hint,
                           int image, void (TFormGSM::*signal)()) {
        auto *button = new CommandButton(caption, hint, name == u"BtnPlay", bar);
        button->setObjectName(name);
        button->setIcon(m_images.value(image));
        bar->addWidget(button);
        if (signal)
            connect(button, &QToolButton::clicked, this, signal);
        return button;
    };
    m_play = add(u"BtnPlay"_s, u"&Връзка"_s, u"Свързване с модем"_s, kImageConnect,
                 &TFormGSM::BtnPlayClick);
    m_post = add(u"BtnPost"_s, u"&Тест"_s, u"Ръчен тест"_s, 1, &TFormGSM::BtnPostClick);
    bar->addSeparator();
    m_changeOptions = add(u"BtnChangeOptions"_s, u"&Клиенти"_s, u"Нови клиенти"_s, 3,
                          &TFormGSM::BtnChangeOptionsClick);
    m_utilities = add(u"BtnUtilities"_s, u"&Натсройки"_s, u"Настройки на параметри"_s, 4,
                      &TFormGSM::BtnUtilitiesClick);
    m_logView = add(u"BtnLogView"_s, u"&Лог"_s, u"Преглед на лог"_s, 5, &TFormGSM::BtnLogViewClick);
    // The battery row opens the same window by mouse; this is its way from the keyboard.
    m_battery = add(u"BtnBattery"_s, u"&Батерии"_s, u"Проблеми с батериите (Ctrl+B)"_s, 8,
                    &TFormGSM::lblBattStatusClick);
    // Ctrl+B is window-wide, so it works whichever control of the main window has the focus.
    auto *battery = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_B), this);
    connect(battery, &QShortcut::activated, this, &TFormGSM::lblBattStatusClick);
    m_information =
        add(u"BtnInformation"_s, u"&Информация"_s, u"Информация"_s, 6, &TFormGSM::JvBitBtn1Click);
    bar->addSeparator();
    m_exit = add(u"BtnExit"_s, u"Из&ход"_s, u"Изход от програмата"_s, 7, nullptr);
    // Closing the window is the exit; the shutdown steps follow from FormClose.
    connect(m_exit, &QToolButton::clicked, this, &TFormGSM::BtnExitClick);
    // The toolbar's own button, which shows the commands a narrow window has no room for.
    for (QToolButton *more : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        // Any direct tool-button child that is not one of the command buttons is taken as that
        // extension button.
        if (!qobject_cast<CommandButton *>(more))
            ControlNames::mark(more, u"lblstrMoreCommands");
    }
}

QWidget *TFormGSM::buildStatusRows()
{
    auto *rows = new QWidget(this);
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    auto *gsmRow = greyRow(new QWidget(rows));
    auto *gsmLayout = new QHBoxLayout(gsmRow);
    m_gsmStatus = new BlinkingLabel(u"Състояние"_s, gsmRow);
    m_gsmStatus->setObjectName(u"lblGSMStatus"_s);
    m_gsmStatus->setFont(pixelFont(font(), 21, false));
    m_language = new QPushButton(u"&English"_s, gsmRow);
    m_language->setObjectName(u"btnLanguage"_s);
    connect(m_language, &QPushButton::clicked, this, &TFormGSM::btnLanguageClick);
    gsmLayout->addWidget(m_gsmStatus, 1);
    gsmLayout->addWidget(m_language);

    m_battPanel = new ClickablePanel(rows);
    // greyRow is applied on its own line so that m_battPanel keeps its ClickablePanel type, which
    // the clicked connection below needs.
    greyRow(m_battPanel);
    m_battPanel->setObjectName(u"RzPanel1"_s);
    auto *battLayout = new QHBoxLayout(m_battPanel);
    m_battStatus = new BlinkingLabel(u"Статус батерия - няма проблеми"_s, m_battPanel);
    m_battStatus->setObjectName(u"lblBattStatus"_s);
    m_battStatus->setFont(pixelFont(font(), 17, true));
    m_battStatus->setBlinkColor(kBattBlinkColor);
    battLayout->addWidget(m_battStatus, 1);
    connect(m_battPanel, &ClickablePanel::clicked, this, &TFormGSM::lblBattStatusClick);

    auto *comRow = greyRow(new QWidget(rows));
    auto *comLayout = new QHBoxLayout(comRow);
    QFont bold = font();
    bold.setBold(true);
    m_comTrouble = plainLabel(u"Статус комуникация - няма проблеми "_s, comRow);
    m_comTrouble->setObjectName(u"lblComTrouble"_s);
    m_comTrouble->setFont(bold);
    m_last = plainLabel(u"Време до тест : "_s, comRow);
    m_last->setObjectName(u"lblLast"_s);
    m_last->setFont(bold);
    comLayout->addWidget(m_comTrouble, 1);
    comLayout->addWidget(m_last);

    layout->addWidget(gsmRow);
    layout->addWidget(m_battPanel);
    layout->addWidget(comRow);
    return rows;
}

void TFormGSM::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"RzStatusBar1"_s);
    bar->setSizeGripEnabled(false);
    // Each pane shows plain text, so a text from the core is never read as rich text, and it sits
    // in a sunken panel frame; stretch decides which pane grows.
    auto pane = [bar](const QString &name, QLabel *label, int stretch) {
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(label, stretch);
        return label;
    };
    m_statusPane = pane(u"StatusPane"_s, new QLabel(bar), 0);
    // The status pane keeps kStatusPaneWidth (299 pixels) whatever its text, so the panes to its
    // right do not shift.
    m_statusPane->setFixedWidth(kStatusPaneWidth);
    m_hintPane = pane(u"HintPane"_s, new QLabel(bar), 0);
    m_hintPane->setVisible(false);
    // This is the only pane that can blink, through showPort; it goes through the same setup as
    // the plain labels.
    m_comPane = new BlinkingLabel(u"COM1|Baud:115200"_s, bar);
    pane(u"COMStatusPane"_s, m_comPane, 0);
    m_clockPane = pane(u"RzClockStatus1"_s, new QLabel(bar), 0);
    m_rssiPane = pane(u"RSSIStatusPane"_s, new QLabel(bar), 0);
    m_rssiPane->setMinimumWidth(80);
    m_versionPane = pane(u"RzVersionInfoStatus1"_s, new QLabel(bar), 1);
    setVersionFieldLabel(m_versionFieldLabel);

    // Ticks every second; the direct call fills the pane before the first tick.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TFormGSM::updateClock);
    m_clockTimer->start();
    updateClock();
}

void TFormGSM::updateClock()
{
    // A default QLocale is built on each tick, so a change of the default locale shows within a
    // second. The text is the locale's short date, a space, and its long time.
    const QLocale locale;
    m_clockPane->setText(locale.toString(QDateTime::currentDateTime(),
                                         locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                             locale.timeFormat(QLocale::LongFormat)));
}

void TFormGSM::registerTranslations(TranslationList &list)
{
    auto add = [&list, this](int id, const QString &target, const QString &builtIn,
                             TranslationList::Setter setter) {
        list.add(id, target, builtIn, std::move(setter), this);
    };
    // The design title shows only until start-up names the window "Varnel"; a language switch
    // after that leaves the program's name alone.
    add(1, u"Caption"_s, windowTitle(), [this, shown = windowTitle()](const QString &t) mutable {
        if (windowTitle() == shown)
            setWindowTitle(t);
        shown = t;
    });
    // Each button registers its hint under its id and its caption under id + 1: 2 and 3 for
    // connect, 54 and 55 for battery.
    const QList<std::pair<int, CommandButton *>> buttons = {
        {2, m_play},           {4, m_exit},  {6, m_information}, {8, m_utilities},
        {10, m_changeOptions}, {12, m_post}, {14, m_logView},    {54, m_battery}};
    for (const auto &[id, button] : buttons) {
        add(id, button->objectName() + u".Hint"_s, button->hint(),
            [target = button](const QString &t) { target->setHint(t); });
        TextTranslation::addText(list, id + 1, button->objectName() + u".Caption"_s, button, this);
    }
    add(16, u"COMStatusPane.Hint"_s, m_comStatusHint,
        [this](const QString &t) { m_comStatusHint = t; });
    TextTranslation::addText(list, 17, u"COMStatusPane.Caption"_s, m_comPane, this);
    // The setter goes through setVersionFieldLabel, so the version pane is rewritten at once.
    add(18, u"RzVersionInfoStatus1.FieldLabel"_s, m_versionFieldLabel,
        [this](const QString &t) { setVersionFieldLabel(t); });
    TextTranslation::addText(list, 20, u"lblGSMStatus.Caption"_s, m_gsmStatus, this);
    add(22, u"lblLast.Caption"_s, m_last->text(), [this](const QString &t) { m_last->setText(t); });
    add(23, u"lblComTrouble.Caption"_s, m_comTrouble->text(),
        [this](const QString &t) { m_comTrouble->setText(t); });
    GridTranslation::addGridBlock(list, 24, u"ProblemsGrid"_s, m_problemsGrid, m_problemsSearch);
    add(42, u"lblBattStatus.Caption"_s, m_battStatus->text(),
        [this](const QString &t) { m_battStatus->setText(t); });
    add(53, u"btnLanguage.Caption"_s, m_language->text(),
        [this](const QString &t) { m_language->setText(t); });
}

void TFormGSM::askBeforeExit(const MessageCatalogue &messages)
{
    // Only a pointer is kept, so the catalogue must outlive the window. Its texts are read when a
    // question opens, so they follow the language in force at that moment.
    m_messages = &messages;
}

QMessageBox *TFormGSM::exitQuestion() const
{
    return m_exitQuestion;
}

void TFormGSM::BtnExitClick()
{
    // Without a catalogue, asking was never switched on, and a confirmed exit needs no second
    // question; either case closes at once.
    if (!m_messages || m_exitConfirmed) {
        close();
        return;
    }
    if (m_exitQuestion) {
        m_exitQuestion->raise();
        m_exitQuestion->activateWindow();
        return;
    }
    const Confirm::Texts texts{m_messages->text(u"lblstrExitAsk"),
                               m_messages->text(u"lblstrAskYes"), m_messages->text(u"lblstrAskNo")};
    // The flag is set before close(), so no exit click or close box after the confirmation asks
    // again.
    m_exitQuestion = Confirm::ask(this, texts, [this] {
        m_exitConfirmed = true;
        close();
    });
}

void TFormGSM::setServiceWindows(QWidget *devGridForm, QWidget *adminForm)
{
    // Kept as QPointers, so a destroyed window reads as null and the toggle then does nothing.
    m_devGridForm = devGridForm;
    m_adminForm = adminForm;
    // The operator hides them again from whichever of the two has the focus.
    addToggleShortcuts(devGridForm);
    addToggleShortcuts(adminForm);
}

void TFormGSM::FormShortCut()
{
    if (!m_devGridForm || !m_adminForm)
        return;
    // The administrator window's visibility alone decides, whatever became of the other.
    if (m_adminForm->isVisible()) {
        // Example: with the administrator window shown and the device grid closed, both end up
        // hidden; with the administrator window hidden, both are shown.
        m_devGridForm->hide();
        m_adminForm->hide();
    } else {
        m_devGridForm->show();
        m_adminForm->show();
    }
}

void TFormGSM::bringToFront()
{
    // Clears only the minimized bit, so a maximized or full-screen window returns as it was.
    // show() then brings back a hidden window before it is raised and activated.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFormGSM::showStatus(const QString &text)
{
    m_statusPane->setText(text);
}

void TFormGSM::showHint(const QString &text)
{
    // Computed before the pane changes. Focus moves only when a hint appears on a hidden pane, not
    // when the text of a visible hint is replaced.
    const bool comingUp = !text.isEmpty() && m_hintPane->isHidden();
    m_hintPane->setText(text);
    m_hintPane->setAccessibleName(text);
    m_hintPane->setVisible(!text.isEmpty());
    if (comingUp)
        m_utilities->setFocus(Qt::OtherFocusReason);
}

void TFormGSM::showPort(const QString &caption, bool blinking)
{
    m_comPane->setText(caption);
    m_comPane->setBlinking(blinking);
}

void TFormGSM::showConnection(const QString &caption, bool connected)
{
    m_play->setText(caption);
    // The connected state picks the picture: true gives image 2 (kImageDisconnect), false gives
    // image 0 (kImageConnect).
    m_play->setIcon(m_images[connected ? kImageDisconnect : kImageConnect]);
}

void TFormGSM::showCountdown(const QString &text)
{
    m_last->setText(text);
}

void TFormGSM::showGsmStatus(const QString &text, bool blinking)
{
    m_gsmStatus->setText(text);
    m_gsmStatus->setBlinking(blinking);
}

void TFormGSM::showBatteryStatus(const QString &text, bool blinking)
{
    m_battStatus->setText(text);
    m_battStatus->setBlinking(blinking);
}

void TFormGSM::showCommProblems(const QString &text)
{
    m_comTrouble->setText(text);
}

void TFormGSM::showRssi(const QString &text)
{
    m_rssiPane->setText(text);
}

// Example: "English" becomes "&English", while a caption that already holds an ampersand is set
// unchanged.
void TFormGSM::showLanguageButton(const QString &caption)
{
    // The language's own name comes without a mnemonic: its first letter is the button's.
    m_language->setText(caption.contains(u'&') ? caption : u'&' + caption);
}

void TFormGSM::setVersionFieldLabel(const QString &label)
{
    m_versionFieldLabel = label;
    // The label goes straight before the version with no space, so any separator belongs in the
    // label. The stored label is also the built-in text given to the translation list.
    m_versionPane->setText(label + QStringLiteral(VARNEL_VERSION));
}

void TFormGSM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag is set before the signal, so a show caused by a start-up step does not emit
    // FormShow twice; later shows emit nothing.
    if (!m_shown) {
        m_shown = true;
        emit FormShow();
    }
}

void TFormGSM::closeEvent(QCloseEvent *event)
{
    // Only the operator's close box comes from outside the program; a session that is ending
    // is not asked anything.
    if (event->spontaneous() && m_messages && !m_exitConfirmed && !qApp->isSavingSession()) {
        // The close is refused and turned into the exit question. On Yes, BtnExitClick's callback
        // closes again with the flag set.
        event->ignore();
        BtnExitClick();
        return;
    }
    // Every close that gets this far ends the program: FormClose is emitted before the base
    // handler accepts the event.
    emit FormClose();
    QMainWindow::closeEvent(event);
}
