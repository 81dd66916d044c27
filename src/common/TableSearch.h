#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class Table;

// Finds text in a table's cells, row by row from the top, the header row and the number
// column included, ignoring letter case. Next and previous continue from the last match and
// wrap around the table's ends; when the operator has moved the current row since, they start
// from that row instead.
class TableSearch final
{
public:
    struct Position
    {
        int col = -1;
        int row = -1;
        bool isValid() const { return row >= 0; }
        friend bool operator==(const Position &, const Position &) = default;
    };

    explicit TableSearch(const Table *table);

    QString text() const { return m_text; }
    void setText(const QString &text);

    bool matches(int col, int row) const;

    // The next or previous matching cell, made the last match; invalid when nothing matches.
    Position findNext();
    Position findPrev();
    Position lastMatch() const { return m_last; }

    int matchCount() const;
    // 1-based place of the last match among all matches, 0 when there is none.
    int matchIndex() const;

    // The result format with its two numbers filled in: place of the last match, then count.
    QString resultText(QStringView format) const;

private:
    Position find(int step);
    bool lastStillCurrent() const;
    // The matching cells as row * cols + col in table order, found again only when the text
    // or the table changed since.
    const std::vector<int> &matchList() const;

    const Table *m_table;
    QString m_text;
    Position m_last;
    mutable std::vector<int> m_matches;
    mutable std::optional<quint64> m_matchesRevision;
};
