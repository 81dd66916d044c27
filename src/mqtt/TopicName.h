#pragma once

#include <QString>
#include <QStringView>

// The site's and the prefix's part of every topic. A topic level must not hold the wildcards
// "+" and "#", a "/" (it would open another level) or control characters; a reader
// subscribing to "<prefix>/<site>/#" relies on the site being one level.
namespace TopicName {

constexpr qsizetype kMaxSite = 80;
constexpr qsizetype kMaxPrefix = 100;

// Whether text can stand as one topic level: not empty, at most maxLength characters, none of
// the characters above.
bool isLevel(QStringView text, qsizetype maxLength = kMaxSite);
// The prefix may span levels ("company/varnel"), each of them a level by itself.
bool isPrefix(QStringView text);
// A site name made fit for one level: each character a level cannot hold becomes "-", blanks
// around it go; "varnel" when nothing is left.
QString siteLevel(QStringView siteName);
// An identifier for Home Assistant (letters, digits, "_" and "-" only) that still tells sites
// apart whose names differ only in other characters.
QString objectId(QStringView text);

} // namespace TopicName
