#pragma once

#include <QString>

// The reason part of a file message ("Cannot create file … <reason>") in the language in force.
// The system words its reasons in the machine's locale; the common causes (no permission, a full
// disk, a read-only file system, a missing folder …) are told in the operator's language instead,
// and only a cause without a text of ours keeps the system's own words.
namespace SystemReason {

// systemText as the system gave it: a QFileDevice::errorString() or a qt_error_string(errno),
// which Qt builds from the same error number.
QString of(const QString &systemText);

} // namespace SystemReason
