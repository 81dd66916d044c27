#pragma once

#include <QStringList>
#include <QWidget>

#include <array>

class MessageCatalogue;
class ModemState;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TraceFile;
class TranslationList;

// The administrator window: the six GSM status indicators, dialling one number by hand, the
// trace memo and the last and next test times. A service window, shown and hidden by Ctrl+K.
class TAdminForm final : public QWidget
{
    Q_OBJECT

public:
    // Fixed, untranslated, all 14 characters so the words line up in the fixed-width font.
    static inline const std::array<QString, 6> kPrefixes = {
        QStringLiteral("GSM exists  : "), QStringLiteral("Media loss  : "),
        QStringLiteral("GSM trouble : "), QStringLiteral("SIM trouble : "),
        QStringLiteral("PIN fail    : "), QStringLiteral("Registered  : ")};

    TAdminForm(const ModemState &state, const MessageCatalogue &messages,
               QWidget *parent = nullptr);

    // Follows the trace file's memo: new lines at the bottom, the oldest dropped when it trims.
    void bindTrace(const TraceFile &trace);

    void registerTranslations(TranslationList &list);

    // Redraws the six indicators from the last status report, in the current yes and no words.
    void StatusUpdate();

    QLabel *indicator(int bit) const { return m_indicators[bit]; }
    QLineEdit *RzEdit1() const { return m_dialEdit; }
    QPushButton *RzBitBtn1() const { return m_dialButton; }
    // The memo, caught up with the lines that came while the window was hidden.
    QPlainTextEdit *TraceMemo() const;
    QLabel *lblLast() const { return m_last; }
    QLabel *lblNext() const { return m_next; }

signals:
    // The dial button: the field's text, unchanged, for the test-call command.
    void RzBitBtn1Click(const QString &phone);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appendMemo(const QString &line);
    void trimMemo(int count);
    void removeMemoLines(int count) const;
    void catchUpMemo() const;

    const ModemState &m_state;
    const MessageCatalogue &m_messages;
    QGroupBox *m_gsmGroup;
    QGroupBox *m_modemGroup;
    std::array<QLabel *, 6> m_indicators{};
    QLineEdit *m_dialEdit;
    QPushButton *m_dialButton;
    QPlainTextEdit *m_memo;
    // While the window is hidden the memo is left alone: lines wait here and trims are counted,
    // bounded as the trace file bounds its memo, and are put in at once when it is shown.
    mutable QStringList m_pendingLines;
    mutable int m_pendingTrim = 0;
    QLabel *m_last;
    QLabel *m_next;
};
