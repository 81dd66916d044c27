/*
 * Draws the logbook as a landscape A4 PDF: a cover with the heading facts, totals boxes, the
 * explanation and two charts, then the device, event and fault follow-up tables, then the sign-off
 * lines. write first sizes the columns with columnsOf and splits each table into pages with
 * paginate, so the page count is known before anything is drawn. PdfPages then draws in a fixed
 * order: begin, cover, the tables, signatures and end, with each page's footer drawn as the next
 * page starts. Output passes through KeepingTail into a QSaveFile, and the last bytes it keeps let
 * PdfInfo append the document information before the file is committed.
 */
#include "report/LogbookPdf.h"

#include "common/PlainText.h"
#include "common/PrivateFiles.h"
#include "common/SystemReason.h"
#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "report/LaidOutText.h"
#include "report/Logbook.h"
#include "report/PdfInfo.h"
#include "report/ReportFonts.h"
#include "report/StackedBarChart.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Landscape A4 in points: the writer runs at 72 dots per inch, so one unit is one point.
constexpr int kResolution = 72;
constexpr qreal kPageWidth = 842;
constexpr qreal kPageHeight = 595;
constexpr qreal kMargin = 36;
constexpr qreal kFooterHeight = 16;
constexpr qreal kRunningHeight = 20; // title, site and period above every continuation page
constexpr qreal kCaptionHeight = 22;
constexpr qreal kBodySize = 9; // the smallest text of the report
constexpr qreal kRowHeight = 14;
constexpr qreal kHandRowHeight = 24; // room to write by hand
constexpr qreal kCellPadding = 2;
constexpr qreal kSignatureLine = 30;
// With kMargin on every side and the footer strip below, the content is 770 by 507 points from
// (36, 36), so its bottom is at 543 and tables start at kTableTop, 56.
const QRectF kContent(kMargin, kMargin, kPageWidth - 2 * kMargin,
                      kPageHeight - 2 * kMargin - kFooterHeight);
const qreal kTableTop = kContent.top() + kRunningHeight;
const QRectF kRunningLine(kContent.left(), kContent.top(), kContent.width(), kRunningHeight - 6);

// Chart colours: passed and failed for test runs, low and restored for battery months. kStripe
// fills alternate rows and the cover's totals boxes, kFailingRow fills devices now failing, and
// kRule draws the running-header line and the lines of ruled tables.
const QColor kPassedColor(67, 160, 71);
const QColor kFailedColor(229, 57, 53);
const QColor kLowColor(251, 140, 0);
const QColor kRestoredColor(30, 136, 229);
const QColor kStripe(244, 244, 244);
const QColor kFailingRow(253, 228, 228);
const QColor kRule(150, 150, 150);

// Passes what the writer writes on to the file and keeps its last bytes, so the document
// information can follow without reading the file back (or holding all of it in memory, which
// costs more than drawing).
class KeepingTail : public QIODevice
{
public:
    // Opens itself for writing at once so the PDF writer can use it; the target is held by
    // reference, so it must already be open and must outlive this device.
    explicit KeepingTail(QIODevice &target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly);
    }

    qint64 written() const { return m_written; }
    // At most PdfInfo::kTail bytes, taken from the end of everything written so far.
    QByteArrayView tail() const
    {
        return QByteArrayView(m_tail).last(std::min(m_tail.size(), PdfInfo::kTail));
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Forwards to the target and reports what the target reports; a failed or empty write returns
    // that result and adds nothing to the count or the tail.
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 done = m_target.write(data, size);
        if (done <= 0)
            return done;
        m_written += done;
        // Only the last kTail bytes of one write can reach the tail, so a large write is not
        // copied whole; the bytes taken end where the target's accepted bytes end.
        const qsizetype kept = qsizetype(std::min<qint64>(done, PdfInfo::kTail));
        m_tail.append(data + done - kept, kept);
        // The buffer is trimmed back to kTail only after it grows past twice that, so bytes are
        // moved out rarely rather than on every small write.
        if (m_tail.size() > 2 * PdfInfo::kTail)
            m_tail.remove(0, m_tail.size() - PdfInfo::kTail);
        return done;
    }

private:
    QIODevice &m_target;
    QByteArray m_tail;
    qint64 m_written = 0;
};

// Names and event texts are the operator's and the devices' own: one line, drawn as written.
using PlainText::oneLine;

// A table column: its header text and its width in points.
struct Column
{
    QString header;
    qreal width;
};

// A date and time and a phone number as the tables show them, for the columns that must hold
// one whole.
const QString kDateSample = u"00.00.0000 00:00"_s;
const QString kPhoneSample = u"0888000000"_s;

// Widths from the shares of the content width, widened where a word of the header or the
// column's sample text would not fit, so headers wrap between words but never lose letters.
QList<Column> columnsOf(const QPaintDevice *device, const QStringList &headers,
                        const QList<qreal> &shares, const QStringList &samples = {})
{
    const QFontMetricsF metrics(ReportFonts::font(kBodySize, true), device);
    const QFontMetricsF body(ReportFonts::font(kBodySize), device);
    QList<Column> columns;
    QList<qreal> least;
    qreal spare = 0; // width that columns wider than their least can give up
    // A column's least width is the wider of its sample in the body font and its longest header
    // word in bold, rounded up, plus padding on both sides and 2 more. A missing sample counts as
    // empty and a missing share as zero.
    for (qsizetype i = 0; i < headers.size(); ++i) {
        qreal widest = body.horizontalAdvance(samples.value(i));
        for (const QString &word : headers[i].split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        least.append(std::ceil(widest) + 2 * kCellPadding + 2);
        columns.append({headers[i], kContent.width() * shares.value(i)});
        spare += std::max<qreal>(0, columns[i].width - least[i]);
    }
    qreal missing = 0;
    for (qsizetype i = 0; i < columns.size(); ++i)
        missing += std::max<qreal>(0, least[i] - columns[i].width);
    if (missing <= 0 || spare <= 0)
        return columns;
    // Every column above its least width gives up the same fraction of its excess. The fraction is
    // capped at 1, so when more is missing than spare, columns end at their least and the table is
    // wider than the content. Example: widths 50 and 200 with least widths 70 and 100 give 20
    // missing and 100 spare, a fraction of 0.2, so they become 70 and 180 and still total 250.
    const qreal giveUp = std::min<qreal>(1, missing / spare);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].width < least[i])
            columns[i].width = least[i];
        else
            columns[i].width -= (columns[i].width - least[i]) * giveUp;
    }
    return columns;
}

// Height of the tallest header, word-wrapped in bold at its column width less padding, never under
// one line, rounded up plus 4. paginate, tableHead and write all use it, so the rows counted per
// page match the rows drawn.
qreal headerHeight(const QPaintDevice *device, const QList<Column> &columns)
{
    const QFontMetricsF metrics(ReportFonts::font(kBodySize, true), device);
    qreal height = metrics.height();
    for (const Column &column : columns) {
        height = std::max(
            height, metrics
                        .boundingRect(QRectF(0, 0, column.width - 2 * kCellPadding, kPageHeight),
                                      Qt::TextWordWrap, column.header)
                        .height());
    }
    return std::ceil(height) + 4;
}

// A table as it is laid out on pages. A row may open a group (the month of an event), which
// gets a heading line of its own; a page that starts inside a group repeats its heading.
struct TableLayout
{
    QString caption;
    QList<Column> columns;
    qsizetype rows = 0;
    // Height of every line, group headings included; paginate fits lines of this height below the
    // header row.
    qreal rowHeight = kRowHeight;
    bool ruled = false; // lines between the cells, for writing in
    // Texts of a row by its index, asked for each row as it is drawn.
    std::function<QStringList(qsizetype)> cells;
    // Whether a row gets the failing fill; when unset, no row does.
    std::function<bool(qsizetype)> shaded;
    std::function<QString(qsizetype)> group; // empty: no groups
};

// One line of a page: either a table row given by its index, or a heading given by its text.
struct Line
{
    qsizetype row = -1; // -1: a group heading
    QString heading;
};

using Page = QList<Line>;

QList<Page> paginate(const QPaintDevice *device, const TableLayout &table, const QString &continued)
{
    // Where rows start, worked out as table() and headerRow() place them: the caption, the header
    // row, and 3 points below its rule.
    const qreal top = kTableTop + kCaptionHeight + headerHeight(device, table.columns) + 3;
    // Lines that fit down to the content bottom, at least 2 so a heading and one row can always
    // share a page.
    const int perPage = std::max(2, int((kContent.bottom() - top) / table.rowHeight));
    // Starts with one page, so a table with no rows still gets the page that shows its no-data
    // line, and write counts that page.
    QList<Page> pages(1);
    QString group;
    for (qsizetype i = 0; i < table.rows; ++i) {
        const QString next = table.group ? table.group(i) : QString();
        const bool opens = next != group;
        // A heading is never left alone at the foot of a page.
        if (pages.last().size() + (opens ? 2 : 1) > perPage)
            pages.append(Page());
        // Example with three lines a page and rows 0 to 2 all in month A: page one holds heading A
        // and rows 0 and 1. Row 2 finds the page full and starts a new page, which gets heading A
        // with the continued text and then row 2. If row 2 had opened month B, its heading would
        // need two lines and would likewise go onto the new page.
        if (opens)
            pages.last().append({-1, next});
        else if (pages.last().isEmpty() && !group.isEmpty())
            pages.last().append({-1, group + u' ' + continued});
        group = next;
        pages.last().append({i, QString()});
    }
    return pages;
}

// Draws the document in a fixed order: begin, cover, each table, signatures, end. The cover is
// page 1, and every later page comes from newPage, which first closes the previous page with its
// footer. Footers show m_page of a count worked out in advance.
class PdfPages final
{
public:
    PdfPages(QPdfWriter &writer, const LogbookTexts &texts, const Logbook &book, int pageCount,
             const LogbookPdf::Progress &progress)
        : m_writer(writer)
        , m_texts(texts)
        , m_book(book)
        , m_pageCount(pageCount)
        , m_progress(progress)
    {
    }

    // Caches the cell typeface and the ellipsis glyph and its width for cellText, then starts the
    // painter on the writer; false means nothing can be drawn.
    bool begin()
    {
        // One unit is one point: the typeface at the body size in units.
        m_cellFont = QRawFont::fromFont(ReportFonts::font(kBodySize));
        m_cellFont.setPixelSize(kBodySize);
        const QList<quint32> ellipsis = m_cellFont.glyphIndexesForString(u"…"_s);
        m_ellipsis = ellipsis.value(0);
        m_ellipsisWidth = m_cellFont.advancesForGlyphIndexes(ellipsis).value(0).x();
        return m_painter.begin(&m_writer);
    }
    // The last page's footer must be drawn before the painter ends the document.
    void end()
    {
        footer();
        m_painter.end();
    }

    void cover();
    // Returns where the last page's rows end.
    qreal table(const TableLayout &layout, const QList<Page> &pages);
    void signatures(bool onNewPage, qreal y);

private:
    // Progress counts pages started, so with 12 pages the third reports 25 and the last reports
    // 100. The cover is drawn before any newPage call, so it gets no running header.
    void newPage()
    {
        footer();
        m_writer.newPage();
        ++m_page;
        if (m_progress)
            m_progress(m_page * 100 / m_pageCount);
        runningHeader();
    }
    // What every page of a table repeats, laid out once for all of them.
    struct TableHead
    {
        LaidOutText caption;
        LaidOutText continuedCaption;
        QList<LaidOutText> headers;
        // Height of the header row, taken from headerHeight.
        qreal height = 0;
    };
    struct RunningHeader
    {
        LaidOutText title;
        LaidOutText period;
        LaidOutText site;
        // Top left of the site's box; the title and period are laid out to the whole running line
        // and drawn from its corner.
        QPointF siteAt;
    };

    void runningHeader();
    RunningHeader laidOutRunningHeader();
    void footer();
    TableHead tableHead(const TableLayout &layout);
    qreal headerRow(const QList<Column> &columns, const TableHead &head, qreal y);
    void cellRow(const QList<Column> &columns, const QStringList &cells, qreal y, qreal height);
    void cellText(const QString &text, QPointF origin, qreal left, qreal width);
    void charts(qreal y);

    QPdfWriter &m_writer;
    const LogbookTexts &m_texts;
    const Logbook &m_book;
    QPainter m_painter;
    QRawFont m_cellFont;
    quint32 m_ellipsis = 0;
    qreal m_ellipsisWidth = 0;
    QList<quint32> m_rowGlyphs; // the row being drawn, kept from row to row for their room
    QList<QPointF> m_rowPositions;
    int m_page = 1;
    int m_pageCount;
    const LogbookPdf::Progress &m_progress;
    // Laid out on first use, once the painter has begun, and then reused on every page.
    std::optional<RunningHeader> m_runningHeader;
};

// The title goes at the left of the running line and the period at the right, each measured in
// bold plus 16 points of gap. The site is centred in the space between them and elided to fit, and
// it shows no text when the title and period leave no room.
PdfPages::RunningHeader PdfPages::laidOutRunningHeader()
{
    const QFont bold = ReportFonts::font(kBodySize, true);
    const QFont regular = ReportFonts::font(kBodySize);
    const QFontMetricsF metrics(bold, m_painter.device());
    const QString title = m_texts.title();
    const QString period = LogbookTexts::periodText(m_book.period);
    const qreal titleWidth = metrics.horizontalAdvance(title) + 16;
    const qreal periodWidth = metrics.horizontalAdvance(period) + 16;
    const QRectF site = kRunningLine.adjusted(titleWidth, 0, -periodWidth, 0);
    const QString siteText =
        QFontMetricsF(regular, m_painter.device())
            .elidedText(oneLine(m_book.site), Qt::ElideRight, std::max<qreal>(site.width(), 0));
    return {
        LaidOutText(m_painter, title, bold, kRunningLine.size(), Qt::AlignLeft | Qt::AlignVCenter),
        LaidOutText(m_painter, period, bold, kRunningLine.size(),
                    Qt::AlignRight | Qt::AlignVCenter),
        LaidOutText(m_painter, siteText, regular, site.size(), Qt::AlignHCenter | Qt::AlignVCenter),
        site.topLeft()};
}

void PdfPages::runningHeader()
{
    if (!m_runningHeader)
        m_runningHeader = laidOutRunningHeader();
    m_painter.setPen(Qt::black);
    m_runningHeader->title.draw(m_painter, kRunningLine.topLeft());
    m_runningHeader->period.draw(m_painter, kRunningLine.topLeft());
    m_runningHeader->site.draw(m_painter, m_runningHeader->siteAt);
    m_painter.setPen(QPen(kRule, 0.5));
    m_painter.drawLine(QPointF(kContent.left(), kRunningLine.bottom() + 2),
                       QPointF(kContent.right(), kRunningLine.bottom() + 2));
}

// Right-aligned in the strip below the content; the page text takes this page's number first, then
// the total.
void PdfPages::footer()
{
    m_painter.setFont(ReportFonts::font(kBodySize));
    m_painter.setPen(Qt::darkGray);
    m_painter.drawText(QRectF(kContent.left(), kPageHeight - kMargin - kFooterHeight + 2,
                              kContent.width(), kFooterHeight - 2),
                       Qt::AlignRight | Qt::AlignBottom,
                       m_texts.page().arg(m_page).arg(m_pageCount));
}

// Draws page 1: the title, then the site, period and date made as label and value rows 17 points
// apart, then the totals boxes, what is tested and, below that, the two charts.
void PdfPages::cover()
{
    QPainter &p = m_painter;
    p.setPen(Qt::black);
    p.setFont(ReportFonts::font(20, true));
    p.drawText(QRectF(kContent.left(), kContent.top(), kContent.width(), 30),
               Qt::AlignLeft | Qt::AlignVCenter, m_texts.title());

    const QList<QPair<QString, QString>> facts = {
        {m_texts.site(), oneLine(m_book.site)},
        {m_texts.period(), LogbookTexts::periodText(m_book.period)},
        {m_texts.made(), UnixTime::tableFormat(m_book.madeAt)}};
    qreal y = kContent.top() + 36;
    for (const auto &[label, value] : facts) {
        p.setFont(ReportFonts::font(10, true));
        p.drawText(QRectF(kContent.left(), y, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(ReportFonts::font(10));
        p.drawText(QRectF(kContent.left() + 80, y, kContent.width() - 80, 16),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font(), p.device())
                       .elidedText(value, Qt::ElideRight, kContent.width() - 80));
        y += 17;
    }

    const Logbook::Totals &t = m_book.totals;
    const QStringList captions = m_texts.totalsCaptions(t);
    const int values[] = {t.devices, t.testsRun, t.testsAllPassed, t.failingNow, t.lowBatteryNow};
    const qreal gap = 10;
    // The boxes share the width with 10 points between them; five boxes are (770 - 40) / 5 = 146
    // points wide each.
    const qreal boxWidth = (kContent.width() - gap * (captions.size() - 1)) / captions.size();
    y += 6;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QRectF box(kContent.left() + i * (boxWidth + gap), y, boxWidth, 56);
        p.fillRect(box, kStripe);
        p.setFont(ReportFonts::font(18, true));
        // Values pair with captions by index; the fourth and fifth, failing and low battery now,
        // are drawn in the failed colour when above zero.
        p.setPen(i >= 3 && values[i] > 0 ? kFailedColor : QColor(Qt::black));
        // The number fills the upper part of the box, and the caption wraps in the lower part,
        // starting 28 points down.
        p.drawText(box.adjusted(8, 2, -8, -28), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(values[i]));
        p.setPen(Qt::black);
        p.setFont(ReportFonts::font(kBodySize));
        p.drawText(box.adjusted(8, 28, -8, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   captions[i]);
    }
    y += 64;

    p.setFont(ReportFonts::font(10, true));
    p.drawText(QRectF(kContent.left(), y, kContent.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
               m_texts.whatIsTested());
    y += 15;
    p.setFont(ReportFonts::font(kBodySize));
    QString paragraph = m_texts.whatIsTestedText();
    if (m_book.journalIgnored)
        paragraph += u"\n"_s + m_texts.journalIgnored();
    // The paragraph's wrapped height decides where the charts begin.
    const QRectF text = p.boundingRect(QRectF(kContent.left(), y, kContent.width(), kPageHeight),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, paragraph);
    p.drawText(QRectF(kContent.left(), y, kContent.width(), text.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, paragraph);
    charts(y + text.height() + 10);
}

// Two stacked bar charts side by side with a 30-point gap. Each is (770 - 30) / 2 = 370 points
// wide and as tall as the space left down to the content bottom. The first shows test runs by date
// with passed below failed, the second battery months with low below restored.
void PdfPages::charts(qreal y)
{
    StackedBarChart tests{m_texts.testsChart(), m_texts.noData(), {},           {},          {},
                          m_texts.passed(),     m_texts.failed(), kPassedColor, kFailedColor};
    for (const Logbook::TestRun &run : m_book.tests) {
        // The first 10 characters of the table format, which hold the date as in kDateSample.
        tests.labels.append(UnixTime::tableFormat(run.start).left(10));
        tests.lower.append(run.passed);
        tests.upper.append(run.failed);
    }
    StackedBarChart battery{m_texts.batteryChart(),
                            m_texts.noData(),
                            {},
                            {},
                            {},
                            m_texts.lowBattery(),
                            m_texts.restored(),
                            kLowColor,
                            kRestoredColor};
    for (const Logbook::BatteryMonth &month : m_book.battery) {
        // Labelled month.year, with the month padded to two digits.
        battery.labels.append(u"%1.%2"_s.arg(month.month, 2, 10, QChar(u'0')).arg(month.year));
        battery.lower.append(month.low);
        battery.upper.append(month.restored);
    }
    const qreal chartWidth = (kContent.width() - 30) / 2;
    const qreal chartHeight = kContent.bottom() - y;
    tests.draw(m_painter, QRectF(kContent.left(), y, chartWidth, chartHeight));
    battery.draw(m_painter, QRectF(kContent.left() + chartWidth + 30, y, chartWidth, chartHeight));
}

// Lays out, once per table, the caption, the caption with the continued text, and each header cell
// at its column width less padding. Headers are bottom-aligned, so a one-line header sits level
// with the last line of a wrapped one.
PdfPages::TableHead PdfPages::tableHead(const TableLayout &layout)
{
    const QFont caption = ReportFonts::font(12, true);
    const QSizeF captionSize(kContent.width(), kCaptionHeight);
    const int captionFlags = Qt::AlignLeft | Qt::AlignTop;
    TableHead head{LaidOutText(m_painter, layout.caption, caption, captionSize, captionFlags),
                   LaidOutText(m_painter, layout.caption + u' ' + m_texts.continued(), caption,
                               captionSize, captionFlags),
                   {},
                   headerHeight(m_painter.device(), layout.columns)};
    const QFont bold = ReportFonts::font(kBodySize, true);
    for (const Column &column : layout.columns) {
        head.headers.append(LaidOutText(m_painter, column.header, bold,
                                        QSizeF(column.width - 2 * kCellPadding, head.height - 2),
                                        Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap));
    }
    return head;
}

// Draws the header cells and a rule just below them, then returns where rows start: 3 points past
// the header, the same offset paginate and write allow for. It leaves the body font set for cells
// drawn through the painter.
qreal PdfPages::headerRow(const QList<Column> &columns, const TableHead &head, qreal y)
{
    const qreal height = head.height;
    m_painter.setPen(Qt::black);
    qreal x = kContent.left();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        head.headers[i].draw(m_painter, QPointF(x + kCellPadding, y));
        x += columns[i].width;
    }
    m_painter.setPen(QPen(Qt::black, 0.8));
    m_painter.drawLine(QPointF(kContent.left(), y + height + 1),
                       QPointF(kContent.right(), y + height + 1));
    m_painter.setFont(ReportFonts::font(kBodySize));
    return y + height + 3;
}

void PdfPages::cellRow(const QList<Column> &columns, const QStringList &cells, qreal y,
                       qreal height)
{
    // The baseline centres the text within the first kRowHeight of the row, so in the taller rows
    // for handwriting the text sits at the top and leaves room below. Glyph positions are relative
    // to the content's left edge.
    const QPointF origin(
        kContent.left(),
        y + (std::min(height, kRowHeight) + m_cellFont.ascent() - m_cellFont.descent()) / 2);
    m_rowGlyphs.clear();
    m_rowPositions.clear();
    qreal x = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString text = oneLine(cells.value(i));
        // Empty cells add nothing to the run.
        if (!text.isEmpty())
            cellText(text, origin, x + kCellPadding, columns[i].width - 2 * kCellPadding);
        x += columns[i].width;
    }
    // The whole row as one run: the writer's cost is per run as well as per glyph.
    if (m_rowGlyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_cellFont);
    run.setGlyphIndexes(m_rowGlyphs);
    run.setPositions(m_rowPositions);
    m_painter.drawGlyphRun(origin, run);
}

// Tables hold thousands of cells: texts of the alphabets the report's typeface covers one glyph
// per character are placed glyph by glyph into the row's run, without the text layout each
// drawText costs, and cut with an ellipsis where too wide. Other scripts (joined, right to left,
// with marks) are drawn at once through the full layout.
void PdfPages::cellText(const QString &text, QPointF origin, qreal left, qreal width)
{
    // Simple means every character lies below U+0590 and none is a combining mark, so each
    // character becomes one glyph placed at its own advance.
    const bool simple = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x0590 && c.category() != QChar::Mark_NonSpacing &&
               c.category() != QChar::Mark_SpacingCombining &&
               c.category() != QChar::Mark_Enclosing;
    });
    // Drawn at once with the painter's current font, outside the row's run.
    if (!simple) {
        const QFontMetricsF metrics(m_painter.font(), m_painter.device());
        m_painter.drawText(origin + QPointF(left, 0),
                           metrics.elidedText(text, Qt::ElideRight, width));
        return;
    }
    const QList<quint32> glyphs = m_cellFont.glyphIndexesForString(text);
    const QList<QPointF> advances = m_cellFont.advancesForGlyphIndexes(glyphs);
    qreal total = 0;
    for (const QPointF &advance : advances)
        total += advance.x();
    // Room for the ellipsis is kept only when the text overflows. Example: a width of 50, text 60
    // wide and an ellipsis 8 wide leave 42. Glyphs are placed while each one ends by 42, and the
    // ellipsis follows the last of them.
    const qreal room = total > width ? width - m_ellipsisWidth : width;
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size() && x + advances[i].x() <= room; ++i) {
        m_rowGlyphs.append(glyphs[i]);
        m_rowPositions.append(QPointF(left + x, 0));
        x += advances[i].x();
    }
    if (total > width) {
        m_rowGlyphs.append(m_ellipsis);
        m_rowPositions.append(QPointF(left + x, 0));
    }
}

qreal PdfPages::table(const TableLayout &layout, const QList<Page> &pages)
{
    const TableHead head = tableHead(layout);
    const QFont headingFont = ReportFonts::font(kBodySize, true);
    const QFont bodyFont = ReportFonts::font(kBodySize);
    QHash<QString, LaidOutText> headings; // a month's, and the same continued
    qreal y = 0;
    // Every page, the first included, starts here, so the cover or the previous table gets its
    // footer before this caption and header row are drawn.
    for (qsizetype page = 0; page < pages.size(); ++page) {
        newPage();
        m_painter.setPen(Qt::black);
        (page == 0 ? head.caption : head.continuedCaption)
            .draw(m_painter, QPointF(kContent.left(), kTableTop));
        const qreal top = headerRow(layout.columns, head, kTableTop + kCaptionHeight);
        // With no rows, paginate gave a single page, so the no-data line ends the table and its
        // bottom is returned.
        if (layout.rows == 0) {
            m_painter.drawText(
                QRectF(kContent.left() + kCellPadding, top, kContent.width(), kRowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, m_texts.noData());
            return top + kRowHeight;
        }
        y = top;
        int stripe = 0;
        for (const Line &line : pages[page]) {
            if (line.row < 0) {
                m_painter.setPen(Qt::black);
                auto heading = headings.find(line.heading);
                // Each heading text, a month or the same month continued, is laid out the first
                // time it appears and then reused.
                if (heading == headings.end()) {
                    heading = headings.insert(
                        line.heading, LaidOutText(m_painter, line.heading, headingFont,
                                                  QSizeF(kContent.width(), layout.rowHeight),
                                                  Qt::AlignLeft | Qt::AlignVCenter));
                }
                heading->draw(m_painter, QPointF(kContent.left() + kCellPadding, y));
                m_painter.setFont(bodyFont);
                y += layout.rowHeight;
                // Stripes restart after a heading, as on a new page, so the first row under a
                // heading is never striped.
                stripe = 0;
                continue;
            }
            const QRectF row(kContent.left(), y, kContent.width(), layout.rowHeight);
            // Failing rows are filled wherever they fall; ruled tables get no stripes, only a line
            // under each row.
            if (layout.shaded && layout.shaded(line.row))
                m_painter.fillRect(row, kFailingRow);
            else if (!layout.ruled && stripe % 2 == 1)
                m_painter.fillRect(row, kStripe);
            ++stripe;
            if (layout.ruled) {
                m_painter.setPen(QPen(kRule, 0.5));
                m_painter.drawLine(row.bottomLeft(), row.bottomRight());
            }
            m_painter.setPen(Qt::black);
            cellRow(layout.columns, layout.cells(line.row), y, layout.rowHeight);
            y += layout.rowHeight;
        }
        // The lines between the columns, once for the page's rows.
        if (layout.ruled) {
            m_painter.setPen(QPen(kRule, 0.5));
            qreal x = kContent.left();
            // Inner lines only: none left of the first column or right of the last.
            for (qsizetype i = 0; i + 1 < layout.columns.size(); ++i) {
                x += layout.columns[i].width;
                m_painter.drawLine(QPointF(x, top), QPointF(x, y));
            }
        }
    }
    return y;
}

// On a page of its own the block starts at the table top; otherwise it starts 12 points below the
// last rows. Each label sits at the foot of a 30-point line, with a 300-point rule starting 150
// points in. The fit test in write allows for three such lines.
void PdfPages::signatures(bool onNewPage, qreal y)
{
    if (onNewPage) {
        newPage();
        y = kTableTop;
    }
    y += 12;
    m_painter.setFont(ReportFonts::font(12, true));
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRectF(kContent.left(), y, kContent.width(), kCaptionHeight),
                       Qt::AlignLeft | Qt::AlignTop, m_texts.signatureBlock());
    y += kCaptionHeight;
    m_painter.setFont(ReportFonts::font(10));
    const qreal labelWidth = 150;
    for (const QString &label : m_texts.signatureLines()) {
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(kContent.left(), y, labelWidth, kSignatureLine),
                           Qt::AlignLeft | Qt::AlignBottom, label);
        m_painter.setPen(QPen(Qt::black, 0.6));
        m_painter.drawLine(QPointF(kContent.left() + labelWidth, y + kSignatureLine),
                           QPointF(kContent.left() + labelWidth + 300, y + kSignatureLine));
        y += kSignatureLine;
    }
}

} // namespace

namespace LogbookPdf {

void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName,
           const Progress &progress)
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a throw before
    // commit leaves an earlier file as it was.
    QSaveFile file(fileName);
    const auto cannotCreate = [&] {
        return VarnelError(VarnelError::format(ErrorText::kCannotCreate,
                                               {fileName, SystemReason::of(file.errorString())}));
    };
    // A failure to open the file or to pass makePrivate on its handle throws the same error as a
    // failed write.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::makePrivate(file.handle()))
        throw cannotCreate();
    // Every byte of the PDF passes through drawn, which counts it and keeps the end for the
    // document information appended later.
    KeepingTail drawn(file);
    {
        // The writer lives only inside this block, so drawing is finished before the tail is read.
        QPdfWriter writer(&drawn);
        // 72 dots per inch and no margins make the writer's units the points used by the constants
        // above.
        writer.setResolution(kResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(u"Varnel"_s);
        writer.setTitle(texts.title());

        const auto tableOf = [](const QString &caption, const QList<Column> &columns,
                                qsizetype rows) {
            TableLayout table;
            table.caption = caption;
            table.columns = columns;
            table.rows = rows;
            return table;
        };
        // A device whose cells are as wide as such cells get, but for its name, which takes
        // what is left.
        Logbook::Device widest{QString(), QString(), kPhoneSample};
        widest.lastResult = Logbook::Result::Failed;
        widest.lastResultAt = widest.lowBatterySince = widest.registeredAt = 1;
        // The eleven shares sum to 1, as the other tables' shares do, so the columns fill the
        // content width unless widening takes from them. The widest device's cells serve as the
        // samples.
        TableLayout devices = tableOf(
            texts.devicesTable(),
            columnsOf(&writer, texts.deviceHeaders(),
                      {0.035, 0.15, 0.085, 0.06, 0.065, 0.075, 0.08, 0.105, 0.06, 0.18, 0.105},
                      texts.deviceCells(widest)),
            book.devices.size());
        devices.cells = [&](qsizetype i) { return texts.deviceCells(book.devices[i]); };
        // Devices with a failingSince time are filled as failing.
        devices.shaded = [&](qsizetype i) { return book.devices[i].failingSince > 0; };

        TableLayout events =
            tableOf(texts.eventsTable(),
                    columnsOf(&writer, texts.eventHeaders(), {0.14, 0.46, 0.4}, {kDateSample}),
                    book.events.size());
        events.cells = [&](qsizetype i) { return texts.eventCells(book.events[i]); };
        // A month heading is drawn whenever an event's local month differs from the month of the
        // row before it.
        events.group = [&](qsizetype i) {
            const QDate day = UnixTime::toLocal(book.events[i].at).date();
            return texts.month(day.year(), day.month());
        };

        TableLayout followUp = tableOf(texts.followUpTable(),
                                       columnsOf(&writer, texts.followUpHeaders(),
                                                 {0.11, 0.17, 0.21, 0.22, 0.08, 0.10, 0.11},
                                                 {kDateSample, {}, {}, {}, kDateSample}),
                                       book.faults.size());
        // Tall, ruled rows for writing by hand; the date samples size the first and fifth columns.
        followUp.rowHeight = kHandRowHeight;
        followUp.ruled = true;
        followUp.cells = [&](qsizetype i) { return texts.followUpCells(book.faults[i]); };

        const QList<Page> devicePages = paginate(&writer, devices, texts.continued());
        const QList<Page> eventPages = paginate(&writer, events, texts.continued());
        const QList<Page> followUpPages = paginate(&writer, followUp, texts.continued());
        // The sign-off goes under the last fault when it fits there.
        const qreal followUpEnd =
            kTableTop + kCaptionHeight + headerHeight(&writer, followUp.columns) + 3 +
            std::max<qsizetype>(1, followUpPages.last().size()) * followUp.rowHeight;
        // Mirrors where table() ends: rows start below the caption, the header and 3 points, and
        // the last page holds at least one line, which is the no-data line when there are no
        // faults. The sign-off needs 12 + 22 + 3 × 30 = 124 points, so it stays on that page when
        // the rows end by 543 - 124 = 419.
        const bool signaturePage =
            followUpEnd + 12 + kCaptionHeight + 3 * kSignatureLine > kContent.bottom();
        // Counts the cover, every table page, and a signature page when needed; it must equal the
        // pages drawn for the footers and progress to end at the total.
        const int pageCount = int(1 + devicePages.size() + eventPages.size() +
                                  followUpPages.size() + (signaturePage ? 1 : 0));

        PdfPages pages(writer, texts, book, pageCount, progress);
        // The painter can fail to start on the writer.
        if (!pages.begin())
            throw cannotCreate();
        pages.cover();
        pages.table(devices, devicePages);
        pages.table(events, eventPages);
        const qreal end = pages.table(followUp, followUpPages);
        pages.signatures(signaturePage, end);
        pages.end();
    }
    // With the writer gone, PdfInfo turns the kept tail and the byte count into bytes to append.
    // They carry the title, the subject with the period, the site, the program's name and
    // versions, and the time made.
    const QString period = LogbookTexts::periodText(book.period);
    const PdfInfo info{
        texts.title(),      texts.subject() + u", "_s + period,
        oneLine(book.site), texts.title() + u"; "_s + oneLine(book.site) + u"; "_s + period,
        u"Varnel"_s,        u"Varnel " VARNEL_VERSION u" (Qt " QT_VERSION_STR u")"_s,
        book.madeAt};
    const QByteArray update = info.updateFor(drawn.tail(), drawn.written());
    // A short append or a failed commit throws; the commit is the only step that replaces
    // fileName.
    if (file.write(update) != update.size() || !file.commit())
        throw cannotCreate();
}

} // namespace LogbookPdf
