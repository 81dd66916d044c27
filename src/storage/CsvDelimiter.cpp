/*
 * Counts each of ten candidate characters in both lines two ways, and detect walks the tiers in
 * turn. Within a tier the largest count shared by both lines wins, and a tie goes to the candidate
 * listed first, since only a strictly larger count replaces it: for "a,b;c" and "d,e;f" the comma
 * beats the semicolon.
 */
#include "storage/CsvDelimiter.h"

#include <array>

namespace {

constexpr std::array<char16_t, 10> kCandidates{u',', u';', u'#', u'\t', u'|',
                                               u'@', u'*', u'-', u'+',  u'&'};

using Counts = std::array<qsizetype, kCandidates.size()>;

struct LineCounts
{
    Counts outsideQuotes{};
    Counts plain{};
};

// A single or double quote opens a stretch that the same character closes; when the line
// ends inside a stretch, what lies in it counts as outside after all.
LineCounts countIn(QStringView line)
{
    LineCounts counts;
    Counts inStretch{};
    char16_t quote = 0;
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (quote == 0 && (u == u'"' || u == u'\'')) {
            quote = u;
            continue;
        }
        if (quote != 0 && u == quote) {
            quote = 0;
            // A closed stretch's candidates are dropped; only those of a stretch still open at the
            // line's end are added back below.
            inStretch.fill(0);
            continue;
        }
        for (std::size_t i = 0; i < kCandidates.size(); ++i) {
            if (u == kCandidates[i]) {
                ++counts.plain[i];
                ++(quote == 0 ? counts.outsideQuotes[i] : inStretch[i]);
            }
        }
    }
    for (std::size_t i = 0; i < kCandidates.size(); ++i)
        counts.outsideQuotes[i] += inStretch[i];
    return counts;
}

std::optional<QChar> equalInBoth(const Counts &first, const Counts &second)
{
    std::optional<QChar> chosen;
    // Starting at zero means a candidate absent from both lines never wins; nothing comes back
    // when no count is both equal and above zero.
    qsizetype best = 0;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        if (first[i] == second[i] && first[i] > best) {
            best = first[i];
            chosen = QChar(kCandidates[i]);
        }
    }
    return chosen;
}

} // namespace

std::optional<QChar> CsvDelimiter::detect(QStringView first, QStringView second)
{
    const LineCounts a = countIn(first);
    const LineCounts b = countIn(second);
    if (const auto chosen = equalInBoth(a.outsideQuotes, b.outsideQuotes))
        return chosen;
    if (const auto chosen = equalInBoth(a.plain, b.plain))
        return chosen;
    std::optional<QChar> chosen;
    qsizetype best = 0;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
        // Last tier: the larger of the two lines' counts, so nothing is chosen only when no
        // candidate appears in either line.
        const qsizetype count = std::max(a.plain[i], b.plain[i]);
        if (count > best) {
            best = count;
            chosen = QChar(kCandidates[i]);
        }
    }
    return chosen;
}
