#include "common/SystemReason.h"

#include "common/HeldText.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

struct Cause
{
    int error;
    const char16_t *holder;
};

// Several numbers can share one text: to the operator they are the same cause.
constexpr Cause kCauses[] = {
    {EACCES, u"lblstrOsDenied"},      {EPERM, u"lblstrOsDenied"},
    {ENOSPC, u"lblstrOsDiskFull"},    {EDQUOT, u"lblstrOsDiskFull"},
    {EFBIG, u"lblstrOsTooLarge"},     {EROFS, u"lblstrOsReadOnly"},
    {ENOENT, u"lblstrOsNotFound"},    {ENOTDIR, u"lblstrOsNotFolder"},
    {EISDIR, u"lblstrOsIsFolder"},    {EMFILE, u"lblstrOsTooManyOpen"},
    {ENFILE, u"lblstrOsTooManyOpen"}, {EIO, u"lblstrOsDevice"},
};

struct QtWords
{
    const char *context;
    const char *source;
    const char16_t *holder;
};

// Causes that Qt's file classes word themselves instead of passing on the system's text; "%1"
// stands for a file name.
constexpr QtWords kQtWords[] = {
    {"QIODevice", "file to open is a directory", u"lblstrOsIsFolder"},
    {"QSaveFile", "Filename refers to a directory", u"lblstrOsIsFolder"},
    {"QSaveFile", "Existing file %1 is not writable", u"lblstrOsDenied"},
};

bool matches(const QString &reason, const QString &words)
{
    const qsizetype name = words.indexOf(u"%1");
    if (name < 0)
        return reason == words;
    const QStringView before = QStringView(words).first(name);
    const QStringView after = QStringView(words).sliced(name + 2);
    return reason.size() > before.size() + after.size() && reason.startsWith(before) &&
           reason.endsWith(after);
}

QString heldOr(const char16_t *holder, const QString &systemText)
{
    const QString held = HeldText::ofHolder(holder);
    return held.isEmpty() ? systemText : held;
}

} // namespace

QString SystemReason::of(const QString &systemText)
{
    // The file classes keep only the text; it is the same text that the number gives now.
    const QString reason = systemText.trimmed();
    for (const Cause &cause : kCauses) {
        if (reason == qt_error_string(cause.error))
            return heldOr(cause.holder, systemText);
    }
    for (const QtWords &words : kQtWords) {
        if (matches(reason, QCoreApplication::translate(words.context, words.source)))
            return heldOr(words.holder, systemText);
    }
    return systemText;
}
