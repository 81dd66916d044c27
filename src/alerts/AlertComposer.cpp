/*
 * Turns an outbox entry into a complete mail message. compose writes the headers with CRLF ends,
 * gets the subject from subject, encodes it through MimeText, and base64-encodes the UTF-8 body
 * from body. Both subject and body find their heading through headingHolder, which maps the kind
 * to a holder name looked up in AlertTexts, so the wording follows whichever texts were handed in.
 * body lays out the entry's items through listItems, whose layout depends on the kind, and ends
 * with the count of items merged away in more.
 */
#include "alerts/AlertComposer.h"

#include "alerts/AlertTexts.h"
#include "alerts/MimeText.h"
#include "common/PlainText.h"
#include "common/UnixTime.h"

using namespace Qt::StringLiterals;

namespace AlertComposer {

namespace {

// Maps each kind to its message holder's name; Test, and any value outside the listed enumerators,
// falls through to the test heading.
QString headingHolder(AlertKind kind)
{
    switch (kind) {
    case AlertKind::TestFailed:
        return u"lblstrAlertTestFailed"_s;
    case AlertKind::LowBattery:
        return u"lblstrAlertLowBattery"_s;
    case AlertKind::BatteryRestored:
        return u"lblstrAlertBatteryRestored"_s;
    case AlertKind::LinkLost:
        return u"lblstrAlertLinkLost"_s;
    case AlertKind::LinkBack:
        return u"lblstrAlertLinkBack"_s;
    case AlertKind::ConsoleError:
        return u"lblstrAlertConsoleError"_s;
    case AlertKind::Digest:
        return u"lblstrAlertDigest"_s;
    case AlertKind::Test:
        break;
    }
    return u"lblstrAlertTest"_s;
}

// Texts from outside (names, language files, messages) stay on their line of the body.
using PlainText::oneLine;

QString device(const AlertItem &item)
{
    // Name and phone are each flattened to one line before they are joined, so a device always
    // takes exactly one body line.
    return oneLine(item.name) + u", "_s + oneLine(item.phone);
}

void listItems(QStringList &lines, const AlertEntry &entry, const AlertTexts &texts)
{
    switch (entry.kind) {
    case AlertKind::TestFailed:
        for (const AlertItem &item : entry.items)
            lines << device(item) + u": "_s + texts.text(u"lblstrAlertNoAnswer");
        break;
    case AlertKind::LowBattery:
    case AlertKind::BatteryRestored:
        for (const AlertItem &item : entry.items)
            lines << device(item) + u", "_s + UnixTime::tableFormat(item.time);
        break;
    case AlertKind::LinkLost:
        for (const AlertItem &item : entry.items) {
            // A lost link shows its time, then the message text two spaces on, but only when there
            // is a text.
            lines << UnixTime::tableFormat(item.time) +
                         (item.text.isEmpty() ? QString() : u"  "_s + oneLine(item.text));
        }
        break;
    case AlertKind::LinkBack:
        for (const AlertItem &item : entry.items) {
            lines << UnixTime::tableFormat(item.time);
            // The duration is rounded up to whole minutes: 61 seconds gives (61 + 59) / 60 = 2, 60
            // gives 1 and 0 gives 0.
            lines << texts.text(u"lblstrAlertGoneFor") + u": "_s +
                         QString::number((item.seconds + 59) / 60);
        }
        break;
    case AlertKind::ConsoleError:
        for (const AlertItem &item : entry.items)
            lines << UnixTime::tableFormat(item.time) + u"  "_s + oneLine(item.text);
        break;
    case AlertKind::Digest: {
        QString group;
        bool any = false;
        for (const AlertItem &item : entry.items) {
            // Items with neither a name nor a phone are skipped and do not count for any; if every
            // item is like that, the digest reports that there are no problems.
            if (item.name.isEmpty() && item.phone.isEmpty())
                continue;
            any = true;
            // A heading, preceded by an empty line, is written each time the text changes. Items
            // therefore come out grouped only as far as items with equal text lie next to each
            // other in the list.
            if (item.text != group) {
                group = item.text;
                lines << QString() << oneLine(group);
            }
            lines << device(item) + u", "_s + UnixTime::tableFormat(item.time);
        }
        if (!any)
            lines << texts.text(u"lblstrAlertNoProblems");
        break;
    }
    case AlertKind::Test:
        lines << texts.text(u"lblstrAlertTestBody");
        break;
    }
}

} // namespace

QString subject(const AlertEntry &entry, const AlertTexts &texts, const QString &site)
{
    QString what = oneLine(texts.text(headingHolder(entry.kind)));
    // The count covers both the listed items and those counted in more: 500 listed plus 3 in more
    // gives " (503)". Only batched kinds show the count, and only when it is above one.
    const qsizetype n = entry.items.size() + entry.more;
    if (AlertKinds::batched(entry.kind) && n > 1)
        what += u" ("_s + QString::number(n) + u')';
    return u"[Varnel] "_s + oneLine(site) + u": "_s + what;
}

QString body(const AlertEntry &entry, const AlertTexts &texts, const QString &site)
{
    // The body opens with the site, the heading and an empty line, before any kind-specific lines.
    QStringList lines{oneLine(site), oneLine(texts.text(headingHolder(entry.kind))), QString()};
    // A failed test first lists its start, end and counts from facts, then an empty line, before
    // the devices that did not answer.
    if (entry.kind == AlertKind::TestFailed) {
        const AlertTestFacts &f = entry.facts;
        lines << texts.text(u"lblstrAlertStart") + u": "_s + UnixTime::tableFormat(f.start)
              << texts.text(u"lblstrAlertEnd") + u": "_s + UnixTime::tableFormat(f.end)
              << texts.text(u"lblstrAlertTested") + u": "_s + QString::number(f.tested)
              << texts.text(u"lblstrAlertPassed") + u": "_s + QString::number(f.passed)
              << texts.text(u"lblstrAlertFailed") + u": "_s + QString::number(f.failed)
              << QString();
    }
    listItems(lines, entry, texts);
    if (entry.more > 0)
        lines << texts.text(u"lblstrAlertMore") + u": "_s + QString::number(entry.more);
    // Lines are joined with CRLF, and the last line also ends in CRLF.
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

QByteArray messageId(const AlertEntry &entry)
{
    // Ids made by the outbox and those accepted by fromJson hold only ASCII letters, digits and
    // hyphens, so toLatin1 keeps them unchanged.
    return '<' + entry.id.toLatin1() + "@varnel>";
}

QByteArray compose(const AlertEntry &entry, const AlertTexts &texts, const Envelope &envelope)
{
    QByteArray out;
    out += "From: " + envelope.from.toLatin1() + "\r\n";
    out += "To: " + envelope.to.join(u", "_s).toLatin1() + "\r\n";
    out += "Subject: " + MimeText::encodedHeader(subject(entry, texts, envelope.site)) + "\r\n";
    out += "Date: " + MimeText::date(entry.createdMs) + "\r\n";
    out += "Message-ID: " + messageId(entry) + "\r\n";
    out += "Auto-Submitted: auto-generated\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    // The empty line separates the headers from the body.
    out += "\r\n";
    out += MimeText::base64Lines(body(entry, texts, envelope.site).toUtf8());
    return out;
}

} // namespace AlertComposer
