#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class BlinkingLabel;
class ClickablePanel;
class CommandButton;
class GridView;
class MessageCatalogue;
class QMessageBox;
class QLabel;
class QPushButton;
class QTimer;
class SearchFooter;
class Table;
class TranslationList;

// The main window: the seven commands, the GSM, battery and communication status rows, the
// Problem list and the status bar. It shows what it is told and reports what the operator does;
// the console's core decides what either means.
class TFormGSM final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormGSM)

public:
    // Pictures of the connect button in the toolbar's image list.
    static constexpr int kImageConnect = 0;
    static constexpr int kImageDisconnect = 2;
    static constexpr int kStatusPaneWidth = 299;
    static inline const QColor kBattBlinkColor{240, 202, 166};

    explicit TFormGSM(Table *problems, QWidget *parent = nullptr);

    // Registers the window's translatable properties, except the port diagnostics' file names
    // (43, 44), which belong to whoever owns the port.
    void registerTranslations(TranslationList &list);

    // The status bar's date and time, now and in the locale in force.
    void updateClock();

    // From now on the exit command and the close box ask first, in the language in force:
    // supervision ends with the program. A close from the program itself (its exit steps, the
    // session's end) never asks.
    void askBeforeExit(const MessageCatalogue &messages);
    // The exit question while it is on screen.
    QMessageBox *exitQuestion() const;

    // The windows Ctrl+K shows and hides together.
    void setServiceWindows(QWidget *devGridForm, QWidget *adminForm);

    // What the window shows; the texts are plain text.
    void showStatus(const QString &text);
    // What the operator should do now, beside the status; empty hides it. When it comes up the
    // settings button takes the focus, since that is where the hint leads.
    void showHint(const QString &text);
    void showPort(const QString &caption, bool blinking);
    // The connect button's caption and the picture for the state it shows.
    void showConnection(const QString &caption, bool connected);
    void showCountdown(const QString &text);
    void showGsmStatus(const QString &text, bool blinking);
    void showBatteryStatus(const QString &text, bool blinking);
    void showCommProblems(const QString &text);
    void showRssi(const QString &text);
    void showLanguageButton(const QString &caption);

public slots:
    void FormShortCut();
    // A later copy of the program was started: come to the front.
    void bringToFront();

signals:
    void BtnPlayClick();
    void BtnPostClick();
    void BtnChangeOptionsClick();
    void BtnUtilitiesClick();
    void BtnLogViewClick();
    void JvBitBtn1Click();
    void btnLanguageClick();
    // The battery command (Ctrl+B), or a click on the battery status label or anywhere on its
    // row.
    void lblBattStatusClick();
    // First show: the start-up steps run now.
    void FormShow();
    // The window is closing, which ends the program: the shutdown steps run now.
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Ctrl+K in that window toggles the two service windows.
    void addToggleShortcuts(QWidget *window);
    void buildToolbar();
    QWidget *buildStatusRows();
    void buildStatusBar();
    void setVersionFieldLabel(const QString &label);
    // The exit command and the close box: ask, or close when nobody needs to be asked.
    void BtnExitClick();

    Table *m_problems;
    CommandButton *m_play;
    CommandButton *m_post;
    CommandButton *m_changeOptions;
    CommandButton *m_utilities;
    CommandButton *m_logView;
    CommandButton *m_battery;
    CommandButton *m_information;
    CommandButton *m_exit;
    QPushButton *m_language;
    BlinkingLabel *m_gsmStatus;
    ClickablePanel *m_battPanel;
    BlinkingLabel *m_battStatus;
    QLabel *m_comTrouble;
    QLabel *m_last;
    GridView *m_problemsGrid;
    SearchFooter *m_problemsSearch;
    QLabel *m_statusPane;
    QLabel *m_hintPane;
    BlinkingLabel *m_comPane;
    QLabel *m_clockPane;
    QLabel *m_rssiPane;
    QLabel *m_versionPane;
    QTimer *m_clockTimer;
    QList<QIcon> m_images;
    QString m_comStatusHint = QStringLiteral("Modem not connected");
    QString m_versionFieldLabel = QStringLiteral("ver.");
    QPointer<QWidget> m_devGridForm;
    QPointer<QWidget> m_adminForm;
    const MessageCatalogue *m_messages = nullptr;
    QPointer<QMessageBox> m_exitQuestion;
    bool m_exitConfirmed = false;
    bool m_shown = false;
};
