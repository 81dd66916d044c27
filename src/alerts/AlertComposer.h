#pragma once

#include "alerts/AlertEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class AlertTexts;

// Words an outbox entry as an Internet message: plain UTF-8 text, the subject
// "[Varnel] <site>: <what>" as encoded words, a Message-ID made from the entry's id so that
// every attempt carries the same one.
namespace AlertComposer {

struct Envelope
{
    QString site;
    QString from;
    QStringList to;
};

QString subject(const AlertEntry &entry, const AlertTexts &texts, const QString &site);
QString body(const AlertEntry &entry, const AlertTexts &texts, const QString &site);
QByteArray messageId(const AlertEntry &entry);
// Headers and body with CRLF line ends, ready for the DATA phase.
QByteArray compose(const AlertEntry &entry, const AlertTexts &texts, const Envelope &envelope);

} // namespace AlertComposer
