/*
 * Reads a language file into three stores. Key-value lines before the first [section] become
 * parameters, lines of the $constants section become named constants, and lines of any other
 * section become texts keyed by section name and positive numeric id. The bytes are decoded, split
 * into lines and handled one at a time, skipping lines that start with ';'. A broken limit, a bad
 * or repeated constant name, or a repeated id throws, and no file is returned. A broken escape
 * only adds a note to m_faults and keeps its text as written.
 */
#include "i18n/LanguageFile.h"

#include "common/CodePage.h"
#include "common/SystemReason.h"
#include "common/VarnelError.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr HeldText kTooLarge{u"lblstrLanguageTooLarge", u"The file is too large."};
// A faulty file's message, in the holders of the language in force while it loads.
constexpr HeldText kFailed{u"lblstrTranslationsFailed", u"Loading translations failed."};
constexpr HeldText kAtLine{u"lblstrTranslationsLine", u"Line %d: %s"};
constexpr HeldText kLineTooLong{u"lblstrLineTooLong", u"Line too long (more than %d characters)"};
constexpr HeldText kTooManySections{u"lblstrTooManySections", u"Too many sections (more than %d)"};
constexpr HeldText kTooManyEntries{u"lblstrTooManyEntries", u"Too many entries (more than %d)"};
constexpr HeldText kBadConstantName{u"lblstrBadConstantName", u"Invalid constant name (%s)"};
constexpr HeldText kRepeatedConstant{u"lblstrRepeatedConstant", u"Duplicate constant name (%s)"};
constexpr HeldText kBrokenEscape{u"lblstrBrokenEscape", u"broken escape (%s), shown as written"};
constexpr HeldText kRepeatedId{u"lblstrRepeatedTranslationId",
                               u"Duplicate property value translation ID (%d)"};

const QString kConstantsSection = u"$constants"_s;

// Blanks and control characters are stripped from both ends of lines, keys and values.
QStringView trimmed(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.sliced(begin, end - begin);
}

QString decodeText(QByteArrayView bytes)
{
    // A UTF-8 or UTF-16 byte-order mark picks the encoding and is dropped; without one, the bytes
    // go to CodePage::decode.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.sliced(2));
    return CodePage::decode(bytes);
}

// ASCII letters, underscore and digits, with no digit first: "lbl_2" passes, while "2lbl" and an
// empty name do not.
bool isIdentifier(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// A value's escapes resolved; broken ones are noted with their line.
QString unescapeNoting(QStringView value, qsizetype line, QStringList &faults)
{
    QStringList broken;
    QString text = LanguageFile::unescape(value, &broken);
    // Only the first kMaxFaultsListed faults are kept; past that, escapes are still resolved but
    // no longer noted.
    if (!broken.isEmpty() && faults.size() < LanguageFile::kMaxFaultsListed)
        faults.append(VarnelError::format(
            kAtLine,
            {QString::number(line), VarnelError::format(kBrokenEscape, {broken.join(u", "_s)})}));
    return text;
}

[[noreturn]] void fail(qsizetype line, const QString &fault)
{
    // Any broken limit or rule aborts the whole file, with the general message above the line's
    // own.
    throw VarnelError(kFailed.text() + u'\n' +
                      VarnelError::format(kAtLine, {QString::number(line), fault}));
}

} // namespace

LanguageFile LanguageFile::parse(QByteArrayView bytes)
{
    return read(bytes, false);
}

LanguageFile LanguageFile::parseParameters(QByteArrayView bytes)
{
    return read(bytes, true);
}

LanguageFile LanguageFile::load(const QString &path)
{
    return parse(readFile(path));
}

LanguageFile LanguageFile::loadParameters(const QString &path)
{
    return parseParameters(readFile(path));
}

QByteArray LanguageFile::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen,
                                              {path, SystemReason::of(file.errorString())}));
    // The size is checked before reading, and at most one byte past the limit is read and checked
    // again. A file that grows, or reports a wrong size, is still caught without being read whole.
    if (file.size() > kMaxFileSize) {
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen, {path, kTooLarge.text()}));
    }
    QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen,
                                              {path, SystemReason::of(file.errorString())}));
    if (bytes.size() > kMaxFileSize) {
        throw VarnelError(VarnelError::format(ErrorText::kCannotOpen, {path, kTooLarge.text()}));
    }
    return bytes;
}

LanguageFile LanguageFile::read(QByteArrayView bytes, bool parametersOnly)
{
    LanguageFile file;
    const QString text = decodeText(bytes);

    bool inSection = false;
    QString section; // lower case
    int sectionLines = 0;
    int entries = 0;
    qsizetype lineNo = 0;
    qsizetype pos = 0;
    // The <= lets text after the last line break, or an empty text, still form a line: "a\nb"
    // gives "a" then "b", and "a\n" gives "a" then an empty line.
    while (pos <= text.size()) {
        // Lines end at CR LF, LF or CR.
        qsizetype end = pos;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const qsizetype thisLine = lineNo++;
        const QStringView line = trimmed(QStringView(text).sliced(pos, end - pos));
        // The length is measured after trimming, so blanks at the ends do not count.
        if (line.size() > LanguageFile::kMaxLineChars)
            fail(thisLine,
                 VarnelError::format(kLineTooLong, {QString::number(LanguageFile::kMaxLineChars)}));
        // A CR followed by LF is one break, so the LF does not start an empty line of its own.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        pos = end + 1;

        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            // A header needs at least one character between the brackets; "[]" or a line without
            // the closing bracket is skipped, not read as an entry.
            if (line.size() > 2 && line.endsWith(u']')) {
                // When only parameters are wanted, the first section header ends the reading,
                // since parameters are the entries before any section.
                if (parametersOnly)
                    break;
                if (++sectionLines > kMaxSectionLines)
                    fail(thisLine, VarnelError::format(kTooManySections,
                                                       {QString::number(kMaxSectionLines)}));
                inSection = true;
                // Section names are lower-cased here and in hasValue and value, so lookups ignore
                // letter case. A repeated header merges into the same section, but each header
                // line counts toward kMaxSectionLines.
                section = trimmed(line.sliced(1, line.size() - 2)).toString().toLower();
            }
            continue;
        }

        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=', or with nothing before it, are ignored.
        if (eq <= 0)
            continue;
        const QStringView key = trimmed(line.first(eq));
        const QStringView value = trimmed(line.sliced(eq + 1));
        // Every key-value line counts toward kMaxEntries, including those whose id is later
        // skipped.
        if (++entries > kMaxEntries)
            fail(thisLine, VarnelError::format(kTooManyEntries, {QString::number(kMaxEntries)}));

        if (!inSection) {
            file.m_parameters.insert(key.toString(), value.toString());
        } else if (section == kConstantsSection) {
            if (!isIdentifier(key))
                fail(thisLine, VarnelError::format(kBadConstantName, {key.toString()}));
            // Constants are compared in lower case, so "Foo" after "foo" is a duplicate.
            const QString name = key.toString().toLower();
            if (file.m_constants.contains(name))
                fail(thisLine, VarnelError::format(kRepeatedConstant, {key.toString()}));
            file.m_constants.insert(name, unescapeNoting(value, thisLine, file.m_faults));
        } else {
            const int id = toInt(key);
            // Keys for which toInt gives 0 or less, such as "abc", "0" or "-3", are skipped
            // without a fault.
            if (id <= 0)
                continue;
            QHash<int, QString> &values = file.m_sections[section];
            if (values.contains(id)) {
                fail(thisLine, VarnelError::format(kRepeatedId, {QString::number(id)}));
            }
            values.insert(id, unescapeNoting(value, thisLine, file.m_faults));
        }
    }
    return file;
}

QString LanguageFile::parameter(QStringView key) const
{
    return m_parameters.value(key.toString());
}

int LanguageFile::languageId() const
{
    // 0 when LANGID is missing or is not a whole number.
    return toInt(parameter(u"LANGID"));
}

bool LanguageFile::hasValue(QStringView section, int id) const
{
    const auto it = m_sections.constFind(section.toString().toLower());
    // Tells an absent id from one whose value is empty, which value alone cannot.
    return it != m_sections.constEnd() && it->contains(id);
}

QString LanguageFile::value(QStringView section, int id) const
{
    const auto it = m_sections.constFind(section.toString().toLower());
    return it == m_sections.constEnd() ? QString() : it->value(id);
}

// An optional sign, then decimal digits only. An empty text, a bare sign, any other character or a
// number outside int gives 0. The magnitude may reach INT_MAX + 1, so "-2147483648" reads, while
// "2147483648" is refused by the final check.
int LanguageFile::toInt(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return 0;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max())
        return 0;
    return int(result);
}

QString LanguageFile::unescape(QStringView value, QStringList *broken)
{
    QString out;
    out.reserve(value.size());
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end is kept and noted as a lone backslash.
        if (i + 1 >= value.size()) {
            out += c;
            if (broken)
                broken->append(u"\\"_s);
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'n') {
            out += u"\r\n";
            ++i;
        } else if (next == u't') {
            out += u'\t';
            ++i;
        } else if (isDigit(next) && i + 2 < value.size() && isDigit(value[i + 2])) {
            out += QChar((next.unicode() - u'0') * 10 + (value[i + 2].unicode() - u'0'));
            i += 2;
        } else {
            // Any other escape, including a single digit such as \5x, keeps the backslash and
            // notes it with the next character. i is not advanced, so that character is read again
            // as ordinary text.
            out += c;
            if (broken)
                broken->append(value.sliced(i, 2).toString());
        }
    }
    return out;
}
