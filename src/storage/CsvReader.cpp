#include "storage/CsvReader.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Characters that end a stretch of plain text: line breaks, 0x0B and the other controls up to
// CR, the double quote, and the delimiter.
bool isSpecial(char16_t c, char16_t stop)
{
    return c <= u'\r' || c == u'"' || c == stop;
}

constexpr qsizetype kBlock = 32;

// Bit i set where text[i] is special, for count characters up to kBlock. Names and numbers make
// up most of a line: with the processor's help a block is looked at in four steps of eight.
quint32 specialMask(const char16_t *text, qsizetype count, char16_t stop)
{
#if defined(__SSE2__)
    if (count == kBlock) {
        const __m128i controls = _mm_set1_epi16(u'\r');
        const __m128i quotes = _mm_set1_epi16(u'"');
        const __m128i stops = _mm_set1_epi16(static_cast<short>(stop));
        const __m128i zero = _mm_setzero_si128();
        const auto hits = [&](qsizetype at) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            // Unsigned "at most CR": nothing is left when CR is taken away with saturation.
            const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, controls), zero);
            return _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi16(chars, quotes),
                                                      _mm_cmpeq_epi16(chars, stops)));
        };
        // Each hit is all ones in sixteen bits; packed to eight, one mask bit per character.
        const auto low = static_cast<quint32>(_mm_movemask_epi8(_mm_packs_epi16(hits(0), hits(8))));
        const auto high =
            static_cast<quint32>(_mm_movemask_epi8(_mm_packs_epi16(hits(16), hits(24))));
        return low | high << 16;
    }
#endif
    quint32 mask = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (isSpecial(text[i], stop))
            mask |= quint32(1) << i;
    }
    return mask;
}

} // namespace

CsvReader::CsvReader(QStringView text, std::optional<QChar> delimiter, CsvFields::Keep keep)
    : m_text(text.utf16())
    , m_size(text.size())
    , m_delimiter(delimiter)
    , m_stop(delimiter ? delimiter->unicode() : u'\r')
    , m_splitter(std::move(keep))
{
}

void CsvReader::appendPlainField(qsizetype start, qsizetype end)
{
    // Leading blanks go, but a field keeps at least one character.
    while (start < end - 1 && m_text[start] == u' ')
        ++start;
    m_fields.emplace_back(m_text + start, end - start);
}

// Scans from the start of a physical line to its end, counting double quotes and noting 0x0B.
// With split, fields are appended as long as neither has been seen, and m_unsplit notes where
// the rest begins.
qsizetype CsvReader::scanLine(qsizetype start, qsizetype &quotes, bool &marks, bool split)
{
    const char16_t *const text = m_text;
    const qsizetype size = m_size;
    const char16_t stop = m_stop;
    qsizetype fieldStart = start;
    qsizetype end = size;
    for (qsizetype block = start; end == size && block < size; block += kBlock) {
        quint32 mask = specialMask(text + block, std::min(kBlock, size - block), stop);
        for (; mask != 0; mask &= mask - 1) {
            const qsizetype at = block + std::countr_zero(mask);
            const char16_t c = text[at];
            if (c == u'\r' || c == u'\n') {
                end = at;
                break;
            }
            if (c == u'"')
                ++quotes;
            else if (c == 0x0B)
                marks = true;
            else if (c == stop && split && quotes == 0 && !marks) {
                appendPlainField(fieldStart, at);
                fieldStart = at + 1;
            }
        }
    }
    if (split && quotes == 0 && !marks)
        appendPlainField(fieldStart, end);
    if (split)
        m_unsplit = fieldStart - start;
    return end;
}

qsizetype CsvReader::skipLineBreak(qsizetype end) const
{
    if (end < m_size && m_text[end] == u'\r')
        ++end;
    if (end < m_size && m_text[end] == u'\n')
        ++end;
    return end;
}

// Joins physical lines to the one ending at end until the quotes pair up or the text ends.
void CsvReader::join(qsizetype end, qsizetype quotes)
{
    m_joined = m_line.toString();
    bool oddQuotes = quotes % 2 == 1;
    qsizetype pos = skipLineBreak(end);
    while (oddQuotes && pos < m_size) {
        qsizetype more = 0;
        end = scanLine(pos, more, m_marks, false);
        m_joined.append(u"\r\n").append(QStringView(m_text + pos, end - pos));
        oddQuotes = oddQuotes != (more % 2 == 1);
        pos = skipLineBreak(end);
    }
    m_pos = pos;
    m_line = m_joined;
}

bool CsvReader::next()
{
    if (m_pos >= m_size)
        return false;
    m_fields.clear();
    qsizetype quotes = 0;
    m_marks = false;
    const qsizetype start = m_pos;
    const qsizetype end = scanLine(start, quotes, m_marks, true);
    m_line = QStringView(m_text + start, end - start);
    m_split = quotes == 0 && !m_marks;
    if (quotes % 2 == 1)
        join(end, quotes);
    else
        m_pos = skipLineBreak(end);
    return true;
}

const std::vector<QStringView> &CsvReader::fields()
{
    if (!m_split) {
        // The rest splits as the whole line would from there: a field's parse depends only on
        // where it starts.
        m_splitter.split(m_line.sliced(m_unsplit), m_delimiter, m_marks, m_fields);
        m_split = true;
    }
    return m_fields;
}
