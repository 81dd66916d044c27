/*
 * Checks how AlertComposer turns an AlertEntry into a mail: its headers, the subject folded into
 * encoded words, the body lines and the counts. Each test builds a MessageCatalogue, takes
 * AlertTexts from it and composes an entry made by batteryEntry. The helpers cut the header block
 * at the first blank line and read it back the way a mail reader would. Texts set in the catalogue
 * replace the defaults, so the composer follows whatever language is in force. Outside text that
 * carries line breaks must never begin a header line.
 */
#include "alerts/AlertComposer.h"
#include "alerts/AlertTexts.h"
#include "i18n/MessageCatalogue.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a LowBattery entry with a fixed id and creation time, so the Date and Message-ID it
// composes to are known in advance. It lists devices numbered lamps sharing one phone, with zero
// times, and counts more further items that are not listed.
AlertEntry batteryEntry(int devices, int more = 0)
{
    AlertEntry entry;
    entry.id = u"1700000000000-000001-abcdef012345"_s;
    entry.kind = AlertKind::LowBattery;
    entry.createdMs = 1'700'000'000'000; // Tue, 14 Nov 2023 22:13:20 UTC
    for (int i = 1; i <= devices; ++i)
        entry.items.append({u"Лампа "_s + QString::number(i), u"0888000000"_s, {}, 0, 0});
    entry.more = more;
    return entry;
}

// Splits at each LF, so each header line keeps its trailing CR; the expected strings in headers
// end in \r for that reason.
QList<QByteArray> headerLines(const QByteArray &message)
{
    return message.left(message.indexOf("\r\n\r\n")).split('\n');
}

// The subject header's encoded words decoded the way a reader does, word by word.
QString decodedSubject(const QByteArray &message)
{
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    // Adding 9 skips the nine characters of the header name, colon and space, so start is the
    // first byte of the value.
    const qsizetype start = head.indexOf("Subject: ") + 9;
    qsizetype end = head.indexOf("\r\n", start);
    // A CRLF followed by a space is a fold, so the value goes on; the loop stops at the first CRLF
    // that begins a new header, or at none.
    while (end >= 0 && head.mid(end + 2, 1) == " ")
        end = head.indexOf("\r\n", end + 2);
    // A negative end means the subject is the last header, so the value runs to the end of the
    // block.
    const QByteArray value = head.mid(start, end < 0 ? -1 : end - start);
    QString text;
    // One base64 encoded word in UTF-8; group 1 is its payload. Text outside such words is
    // dropped, so a subject only decodes in full when all of it is encoded.
    static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="_s);
    for (const QRegularExpressionMatch &m : word.globalMatch(QString::fromLatin1(value))) {
        // A fresh decoder per word: if a character's bytes are split between two words, the next
        // word begins with bytes that cannot start a character, and the decoder flags that as an
        // error.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text += utf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        if (utf8.hasError())
            return u"<a word cut a character>"_s;
    }
    return text;
}

} // namespace

class TestAlertComposer : public QObject
{
    Q_OBJECT

private slots:
    void headers();
    void subjectsFoldWithoutCuttingCharacters_data();
    void subjectsFoldWithoutCuttingCharacters();
    void outsideTextCannotAddHeaders();
    void followsTheLanguageInForce();
    void countsWhatWasMergedAway();
};

// Composes one entry with a two-recipient envelope and checks the headers built from the entry's
// id, creation time and the envelope.
void TestAlertComposer::headers()
{
    MessageCatalogue catalogue;
    const AlertTexts texts = AlertTexts::of(catalogue);
    const AlertComposer::Envelope envelope{
        u"Site"_s, u"varnel@example.org"_s, {u"a@x.org"_s, u"b@y.org"_s}};
    const QByteArray first = AlertComposer::compose(batteryEntry(2), texts, envelope);
    const QList<QByteArray> lines = headerLines(first);
    QVERIFY(lines.contains("From: varnel@example.org\r"));
    QVERIFY(lines.contains("To: a@x.org, b@y.org\r"));
    // The Date is createdMs rendered with a +0000 offset, so it does not depend on the machine's
    // time zone.
    QVERIFY(lines.contains("Date: Tue, 14 Nov 2023 22:13:20 +0000\r"));
    // The Message-ID is the entry id with a fixed domain part, which is why retries keep it.
    QVERIFY(lines.contains("Message-ID: <1700000000000-000001-abcdef012345@varnel>\r"));
    QVERIFY(lines.contains("Content-Type: text/plain; charset=UTF-8\r"));
    // Every attempt sends the same bytes, so a receiver sees the same Message-ID and Date.
    QCOMPARE(AlertComposer::compose(batteryEntry(2), texts, envelope), first);
    // chopped(1) drops the final LF so split leaves no empty last piece; every header and body
    // line must then end in CR and stay within 78 bytes.
    QVERIFY(first.endsWith("\r\n"));
    for (const QByteArray &line : first.chopped(1).split('\n'))
        QVERIFY2(line.size() <= 78 && line.endsWith('\r'), line.constData());
}

void TestAlertComposer::subjectsFoldWithoutCuttingCharacters_data()
{
    QTest::addColumn<QString>("site");
    QTest::newRow("short Cyrillic") << u"Сграда Б"_s;
    // Eighty copies of one two-byte character: long enough that the encoded subject has to fold
    // over several lines.
    QTest::newRow("long Cyrillic") << QString(80, QChar(0x0416));
    // Each character is four bytes in UTF-8 and two QChars, so a word boundary placed by a plain
    // count could land inside one.
    QTest::newRow("four-byte characters") << QString::fromUtf8("🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋🔋");
    // ASCII that contains encoded-word markers; the round trip below passes only if it too is
    // carried inside encoded words.
    QTest::newRow("ASCII with =? inside") << u"Site =?x?= A"_s;
}

void TestAlertComposer::subjectsFoldWithoutCuttingCharacters()
{
    QFETCH(QString, site);
    MessageCatalogue catalogue;
    const AlertTexts texts = AlertTexts::of(catalogue);
    const QByteArray message =
        AlertComposer::compose(batteryEntry(1), texts, {site, u"v@example.org"_s, {u"a@x.org"_s}});
    // The expected suffix is the default catalogue's low-battery text, with no count since the
    // entry has one device and nothing more.
    QCOMPARE(decodedSubject(message), u"[Varnel] "_s + site + u": Ниско батерийно захранване"_s);
    // Every header line, the folded subject lines included, keeps to 78 bytes.
    for (const QByteArray &line : headerLines(message))
        QVERIFY2(line.size() <= 78, line.constData());
}

void TestAlertComposer::outsideTextCannotAddHeaders()
{
    // The site, device names and language-file texts are outside text.
    MessageCatalogue catalogue;
    // Entry 71 of AdminForm is the low-battery subject text, as followsTheLanguageInForce shows;
    // here it carries a CRLF and a header.
    catalogue.setText(u"AdminForm", 71, u"Low\r\nBcc: evil@x.org"_s);
    const AlertTexts texts = AlertTexts::of(catalogue);
    AlertEntry entry = batteryEntry(0);
    // The name holds a CRLF and the phone a bare LF.
    entry.items.append({u"Lamp\r\nX-Evil: 1"_s, u"0888\n"_s, {}, 0, 0});
    const QByteArray message = AlertComposer::compose(
        entry, texts, {u"S\r\nBcc: e@x.org"_s, u"v@x.org"_s, {u"a@x.org"_s}});
    for (const QByteArray &line : headerLines(message)) {
        // Only line starts are checked: the injected words may still appear inside a value, as
        // long as none of them begins a header.
        QVERIFY2(!line.startsWith("Bcc") && !line.startsWith("X-Evil"), line.constData());
    }
    // Checked before encoding, since base64 would hide a line break from the header scan above.
    QVERIFY(!AlertComposer::subject(entry, texts, u"S\r\nB"_s).contains(u'\n'));
    const QStringList body = AlertComposer::body(entry, texts, u"S"_s).split(u"\r\n"_s);
    // Each CR and each LF becomes one space, so the name shows two spaces before the injected text
    // and the phone a trailing space; the zero time prints as the epoch.
    QVERIFY(body.contains(u"Lamp  X-Evil: 1, 0888 , 01.01.1970 00:00"_s));
}

void TestAlertComposer::followsTheLanguageInForce()
{
    MessageCatalogue catalogue;
    catalogue.setText(u"AdminForm", 71, u"Low battery"_s);
    const QString subject =
        AlertComposer::subject(batteryEntry(3), AlertTexts::of(catalogue), u"Site"_s);
    // Setting entry 71 replaces the default text, and three listed devices with none more give the
    // bracketed count 3.
    QCOMPARE(subject, u"[Varnel] Site: Low battery (3)"_s);
}

void TestAlertComposer::countsWhatWasMergedAway()
{
    MessageCatalogue catalogue;
    const AlertTexts texts = AlertTexts::of(catalogue);
    // Two listed devices plus 37 merged away: the subject counts 39, while the body names only the
    // 37 in its closing line.
    const AlertEntry entry = batteryEntry(2, 37);
    QCOMPARE(AlertComposer::subject(entry, texts, u"S"_s),
             u"[Varnel] S: Ниско батерийно захранване (39)"_s);
    QVERIFY(AlertComposer::body(entry, texts, u"S"_s).endsWith(u"\r\nОще: 37\r\n"_s));
}

QTEST_GUILESS_MAIN(TestAlertComposer)
#include "tst_alertcomposer.moc"
