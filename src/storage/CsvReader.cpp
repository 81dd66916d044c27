#include "storage/CsvReader.h"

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

// The first index from from on whose character is special, or size. Names and numbers make up
// most of a line: they are passed eight characters at a time where the processor allows.
qsizetype nextSpecial(const char16_t *text, qsizetype from, qsizetype size, char16_t stop)
{
#if defined(__SSE2__)
    const __m128i controls = _mm_set1_epi16(u'\r');
    const __m128i quotes = _mm_set1_epi16(u'"');
    const __m128i stops = _mm_set1_epi16(static_cast<short>(stop));
    const __m128i zero = _mm_setzero_si128();
    for (; from + 8 <= size; from += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
        // Unsigned "at most CR": nothing is left when CR is taken away with saturation.
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, controls), zero);
        const __m128i hits = _mm_or_si128(
            control, _mm_or_si128(_mm_cmpeq_epi16(chars, quotes), _mm_cmpeq_epi16(chars, stops)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0)
            return from + std::countr_zero(mask) / 2;
    }
#endif
    while (from < size && !isSpecial(text[from], stop))
        ++from;
    return from;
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
// With split, fields are appended as long as neither has been seen.
qsizetype CsvReader::scanLine(qsizetype end, qsizetype &quotes, bool &marks, bool split)
{
    const char16_t *const text = m_text;
    const qsizetype size = m_size;
    const char16_t stop = m_stop;
    qsizetype fieldStart = end;
    for (;; ++end) {
        end = nextSpecial(text, end, size, stop);
        if (end == size)
            break;
        const char16_t c = text[end];
        if (c == u'\r' || c == u'\n')
            break;
        if (c == u'"')
            ++quotes;
        else if (c == 0x0B)
            marks = true;
        else if (c == stop && split && quotes == 0 && !marks) {
            appendPlainField(fieldStart, end);
            fieldStart = end + 1;
        }
    }
    if (split && quotes == 0 && !marks)
        appendPlainField(fieldStart, end);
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
        m_splitter.split(m_line, m_delimiter, m_marks, m_fields);
        m_split = true;
    }
    return m_fields;
}
