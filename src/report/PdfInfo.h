#pragma once

#include <QByteArray>
#include <QString>

// The document information a PDF viewer and a records system read (title, subject, author,
// keywords), which Qt's PDF writer mostly cannot set. It is added as an incremental update at
// the end of a finished PDF: a new information dictionary and a cross-reference section that
// names it, leaving every byte the writer wrote as it was.
struct PdfInfo
{
    QString title;
    QString subject;
    QString author;
    QString keywords;
    QString creator;
    QString producer;
    qint64 created = 0; // Unix time

    // What to append to a PDF of size bytes that ends in tail (its last kTail bytes or all of
    // it); nothing when its end is not the plain trailer the writer makes.
    static constexpr qsizetype kTail = 1024;
    QByteArray updateFor(QByteArrayView tail, qint64 size) const;
};
