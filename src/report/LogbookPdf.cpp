#include "report/LogbookPdf.h"

#include "common/UnixTime.h"
#include "common/VarnelError.h"
#include "report/Logbook.h"
#include "report/ReportFonts.h"
#include "report/StackedBarChart.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Landscape A4 in points: the writer runs at 72 dots per inch, so one unit is one point.
constexpr int kResolution = 72;
constexpr qreal kPageWidth = 842;
constexpr qreal kPageHeight = 595;
constexpr qreal kMargin = 36;
constexpr qreal kFooterHeight = 16;
constexpr qreal kCaptionHeight = 22;
constexpr qreal kHeaderHeight = 24;
constexpr qreal kRowHeight = 13;
const QRectF kContent(kMargin, kMargin, kPageWidth - 2 * kMargin,
                      kPageHeight - 2 * kMargin - kFooterHeight);
const int kRowsPerPage = int((kContent.height() - kCaptionHeight - kHeaderHeight) / kRowHeight);

const QColor kPassedColor(67, 160, 71);
const QColor kFailedColor(229, 57, 53);
const QColor kLowColor(251, 140, 0);
const QColor kRestoredColor(30, 136, 229);
const QColor kStripe(244, 244, 244);
const QColor kFailingRow(253, 228, 228);

// Names and event texts are the operator's and the devices' own: one line, drawn as written.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

int pagesFor(qsizetype rows)
{
    return int(std::max<qsizetype>(1, (rows + kRowsPerPage - 1) / kRowsPerPage));
}

struct Column
{
    QString header;
    qreal width;
};

class PdfPages final
{
public:
    PdfPages(QPdfWriter &writer, const LogbookTexts &texts, int pageCount,
             const LogbookPdf::Progress &progress)
        : m_writer(writer)
        , m_texts(texts)
        , m_pageCount(pageCount)
        , m_progress(progress)
    {
    }

    bool begin() { return m_painter.begin(&m_writer); }
    void end()
    {
        footer();
        m_painter.end();
    }

    void cover(const Logbook &book);
    // Rows are drawn from cells(i); shaded(i) marks rows to stand out.
    template <typename Cells, typename Shaded>
    void table(const QString &caption, const QList<Column> &columns, qsizetype rows, Cells cells,
               Shaded shaded);

private:
    void newPage()
    {
        footer();
        m_writer.newPage();
        ++m_page;
        if (m_progress)
            m_progress(m_page * 100 / m_pageCount);
    }
    void footer();
    void headerRow(const QList<Column> &columns, qreal y);
    void cellRow(const QList<Column> &columns, const QStringList &cells, qreal y);

    QPdfWriter &m_writer;
    const LogbookTexts &m_texts;
    QPainter m_painter;
    int m_page = 1;
    int m_pageCount;
    const LogbookPdf::Progress &m_progress;
};

void PdfPages::footer()
{
    m_painter.setFont(ReportFonts::font(7));
    m_painter.setPen(Qt::darkGray);
    m_painter.drawText(QRectF(kContent.left(), kPageHeight - kMargin - kFooterHeight + 4,
                              kContent.width(), kFooterHeight - 4),
                       Qt::AlignRight | Qt::AlignBottom,
                       m_texts.page().arg(m_page).arg(m_pageCount));
}

void PdfPages::cover(const Logbook &book)
{
    QPainter &p = m_painter;
    p.setPen(Qt::black);
    p.setFont(ReportFonts::font(20, true));
    p.drawText(QRectF(kContent.left(), kContent.top(), kContent.width(), 30),
               Qt::AlignLeft | Qt::AlignVCenter, m_texts.title());

    const QList<QPair<QString, QString>> facts = {
        {m_texts.site(), oneLine(book.site)},
        {m_texts.period(), UnixTime::tableFormat(book.period.from) + u" – "_s +
                               UnixTime::tableFormat(book.period.to)},
        {m_texts.made(), UnixTime::tableFormat(book.madeAt)}};
    qreal y = kContent.top() + 38;
    for (const auto &[label, value] : facts) {
        p.setFont(ReportFonts::font(10, true));
        p.drawText(QRectF(kContent.left(), y, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(ReportFonts::font(10));
        p.drawText(
            QRectF(kContent.left() + 80, y, kContent.width() - 80, 16),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(p.font()).elidedText(value, Qt::ElideRight, kContent.width() - 80));
        y += 18;
    }

    const QStringList captions = m_texts.totalsCaptions();
    const Logbook::Totals &t = book.totals;
    const int values[] = {t.devices, t.testsRun, t.testsAllPassed, t.failingNow, t.lowBatteryNow};
    const qreal gap = 10;
    const qreal boxWidth = (kContent.width() - gap * (captions.size() - 1)) / captions.size();
    y += 10;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QRectF box(kContent.left() + i * (boxWidth + gap), y, boxWidth, 62);
        p.fillRect(box, kStripe);
        p.setFont(ReportFonts::font(20, true));
        p.setPen(i >= 3 && values[i] > 0 ? kFailedColor : QColor(Qt::black));
        p.drawText(box.adjusted(8, 4, -8, -26), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(values[i]));
        p.setPen(Qt::black);
        p.setFont(ReportFonts::font(8));
        p.drawText(box.adjusted(8, 36, -8, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   captions[i]);
    }
    y += 80;

    StackedBarChart tests{m_texts.testsChart(), m_texts.noData(), {},           {},          {},
                          m_texts.passed(),     m_texts.failed(), kPassedColor, kFailedColor};
    for (const Logbook::TestRun &run : book.tests) {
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
    for (const Logbook::BatteryMonth &month : book.battery) {
        battery.labels.append(u"%1.%2"_s.arg(month.month, 2, 10, QChar(u'0')).arg(month.year));
        battery.lower.append(month.low);
        battery.upper.append(month.restored);
    }
    const qreal chartWidth = (kContent.width() - 30) / 2;
    const qreal chartHeight = kContent.bottom() - y;
    tests.draw(p, QRectF(kContent.left(), y, chartWidth, chartHeight));
    battery.draw(p, QRectF(kContent.left() + chartWidth + 30, y, chartWidth, chartHeight));
}

void PdfPages::headerRow(const QList<Column> &columns, qreal y)
{
    m_painter.setFont(ReportFonts::font(7, true));
    m_painter.setPen(Qt::black);
    qreal x = kContent.left();
    for (const Column &column : columns) {
        m_painter.drawText(QRectF(x + 2, y, column.width - 4, kHeaderHeight),
                           Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, column.header);
        x += column.width;
    }
    m_painter.setPen(QPen(Qt::black, 0.8));
    m_painter.drawLine(QPointF(kContent.left(), y + kHeaderHeight + 1),
                       QPointF(kContent.right(), y + kHeaderHeight + 1));
    m_painter.setFont(ReportFonts::font(7));
}

void PdfPages::cellRow(const QList<Column> &columns, const QStringList &cells, qreal y)
{
    // Drawn at the baseline, without a layout box: tables hold thousands of cells, and only a
    // text that may be too wide is measured.
    const QFontMetricsF metrics(m_painter.font());
    const qreal baseline = y + (kRowHeight + metrics.ascent() - metrics.descent()) / 2;
    const qreal widestChar = metrics.maxWidth();
    qreal x = kContent.left();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const qreal width = columns[i].width - 4;
        const QString text = oneLine(cells.value(i));
        if (!text.isEmpty()) {
            m_painter.drawText(QPointF(x + 2, baseline),
                               text.size() * widestChar <= width
                                   ? text
                                   : metrics.elidedText(text, Qt::ElideRight, width));
        }
        x += columns[i].width;
    }
}

template <typename Cells, typename Shaded>
void PdfPages::table(const QString &caption, const QList<Column> &columns, qsizetype rows,
                     Cells cells, Shaded shaded)
{
    newPage();
    m_painter.setFont(ReportFonts::font(12, true));
    m_painter.setPen(Qt::black);
    m_painter.drawText(QRectF(kContent.left(), kContent.top(), kContent.width(), kCaptionHeight),
                       Qt::AlignLeft | Qt::AlignTop, caption);
    const qreal top = kContent.top() + kCaptionHeight;
    headerRow(columns, top);
    if (rows == 0) {
        m_painter.drawText(
            QRectF(kContent.left() + 2, top + kHeaderHeight + 3, kContent.width(), kRowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, m_texts.noData());
        return;
    }
    for (qsizetype i = 0; i < rows; ++i) {
        const int onPage = int(i % kRowsPerPage);
        if (i > 0 && onPage == 0) {
            newPage();
            headerRow(columns, top);
        }
        const qreal y = top + kHeaderHeight + 3 + onPage * kRowHeight;
        if (shaded(i))
            m_painter.fillRect(QRectF(kContent.left(), y, kContent.width(), kRowHeight),
                               kFailingRow);
        else if (onPage % 2 == 1)
            m_painter.fillRect(QRectF(kContent.left(), y, kContent.width(), kRowHeight), kStripe);
        m_painter.setPen(Qt::black);
        cellRow(columns, cells(i), y);
    }
}

QList<Column> columnsOf(const QStringList &headers, const QList<qreal> &shares)
{
    QList<Column> columns;
    for (qsizetype i = 0; i < headers.size(); ++i)
        columns.append({headers[i], kContent.width() * shares.value(i)});
    return columns;
}

} // namespace

namespace LogbookPdf {

void write(const Logbook &book, const LogbookTexts &texts, const QString &fileName,
           const Progress &progress)
{
    QSaveFile file(fileName);
    const auto cannotCreate = [&] {
        return VarnelError(
            VarnelError::format(ErrorText::kCannotCreate, {fileName, file.errorString()}));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreate();
    {
        QPdfWriter writer(&file);
        writer.setResolution(kResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(u"Varnel"_s);
        writer.setTitle(texts.title());

        const int pageCount = 1 + pagesFor(book.devices.size()) + pagesFor(book.events.size());
        PdfPages pages(writer, texts, pageCount, progress);
        if (!pages.begin())
            throw cannotCreate();
        pages.cover(book);
        const QList<Column> deviceColumns =
            columnsOf(texts.deviceHeaders(),
                      {0.04, 0.22, 0.09, 0.05, 0.06, 0.06, 0.08, 0.1, 0.07, 0.14, 0.09});
        pages.table(
            texts.devicesTable(), deviceColumns, book.devices.size(),
            [&](qsizetype i) { return texts.deviceCells(book.devices[i]); },
            [&](qsizetype i) { return book.devices[i].failingSince > 0; });
        const QList<Column> eventColumns = columnsOf(texts.eventHeaders(), {0.14, 0.46, 0.4});
        pages.table(
            texts.eventsTable(), eventColumns, book.events.size(),
            [&](qsizetype i) {
                const Logbook::Event &event = book.events[i];
                return QStringList{UnixTime::tableFormat(event.at), event.device,
                                   texts.event(event.code)};
            },
            [&](qsizetype) { return false; });
        pages.end();
    }
    if (!file.commit())
        throw cannotCreate();
}

} // namespace LogbookPdf
