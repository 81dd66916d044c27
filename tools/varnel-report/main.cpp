/*
 * Writes the console's logbook for a period as a PDF or CSV file. parse turns the arguments into
 * Options. periodOf fills any missing end of the period from the last twelve months. main reads
 * the report source from the program and working directories, builds the logbook under a site name
 * and writes it in the chosen language. Exit codes are 2 for wrong usage or a reversed period, 1
 * for a VarnelError while reading, building or writing, and 0 on success.
 */
#include "common/SystemClock.h"
#include "common/VarnelError.h"
#include "config/Settings.h"
#include "report/LogbookBuilder.h"
#include "report/LogbookCsv.h"
#include "report/LogbookPdf.h"
#include "report/PdfHeap.h"
#include "report/ReportFiles.h"
#include "report/ReportPeriod.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <optional>

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

const char kUsage[] =
    "usage: varnel-report [--from DATE] [--to DATE] [--lang bg|en] [--site NAME]\n"
    "                     [--program-dir DIR] [--working-dir DIR] --pdf OUT.pdf | --csv OUT.csv\n"
    "DATE is yyyy-mm-dd or dd.mm.yyyy; the period defaults to the last 12 months.\n"
    "NAME defaults to the site named in the console's settings, else the host name.\n";

// Unset from/to take their defaults in periodOf. An unset site means the name from ReportFiles.
// After a successful parse, exactly one of pdf and csv is non-empty.
struct Options
{
    std::optional<qint64> from;
    std::optional<qint64> to;
    LogbookTexts::Language language = LogbookTexts::Language::Bulgarian;
    std::optional<QString> site;
    QString programDir;
    QString workingDir;
    QString pdf;
    QString csv;
};

// Arguments are read strictly as name-value pairs, and an odd count fails. A repeated option falls
// to the final else and fails. So does a second output, e.g. "--pdf a.pdf --csv b.csv".
std::optional<Options> parse(const QStringList &args)
{
    Options options;
    options.programDir = QCoreApplication::applicationDirPath();
    options.workingDir = QDir::currentPath();
    bool sawProgramDir = false, sawWorkingDir = false, sawLanguage = false;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &name = args[i];
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString &value = args[i + 1];
        if (name == u"--from" || name == u"--to") {
            std::optional<qint64> &day = name == u"--from" ? options.from : options.to;
            if (day)
                return std::nullopt;
            day = ReportPeriod::parseDay(value);
            if (!day)
                return std::nullopt;
        } else if (name == u"--lang" && !sawLanguage) {
            const auto language = LogbookTexts::languageNamed(value);
            if (!language)
                return std::nullopt;
            options.language = *language;
            sawLanguage = true;
        } else if (name == u"--site" && !options.site) {
            // A name that comes back empty after setSiteName is refused rather than used.
            Settings settings; // the same bounds as the settings window's
            settings.setSiteName(value);
            if (settings.siteName().isEmpty())
                return std::nullopt;
            options.site = settings.siteName();
        } else if (name == u"--program-dir" && !sawProgramDir) {
            options.programDir = value;
            sawProgramDir = true;
        } else if (name == u"--working-dir" && !sawWorkingDir) {
            options.workingDir = value;
            sawWorkingDir = true;
        } else if (name == u"--pdf" && options.pdf.isEmpty() && options.csv.isEmpty()) {
            options.pdf = value;
        } else if (name == u"--csv" && options.pdf.isEmpty() && options.csv.isEmpty()) {
            options.csv = value;
        } else {
            return std::nullopt;
        }
    }
    if (options.pdf.isEmpty() && options.csv.isEmpty())
        return std::nullopt;
    return options;
}

// Each end not given takes the matching end of the last twelve months before now. With only
// --from, the period runs from that day to the twelve-month end.
ReportPeriod periodOf(const Options &options, qint64 now)
{
    const ReportPeriod twelveMonths = ReportPeriod::lastTwelveMonths(now);
    return ReportPeriod::days(options.from.value_or(twelveMonths.from),
                              options.to.value_or(twelveMonths.to));
}

} // namespace

int main(int argc, char *argv[])
{
    // The PDF needs fonts and painting but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PdfHeap::keepPageBuffers();
    QGuiApplication app(argc, argv);
    // Drops the program name so parse sees only option pairs.
    const std::optional<Options> options = parse(app.arguments().mid(1));
    if (!options) {
        std::fputs(kUsage, stderr);
        return kWrongUsage;
    }
    const qint64 now = SystemClock().now();
    const ReportPeriod period = periodOf(*options, now);
    // Checked after the defaults are filled in, so a lone --from later than the default end is
    // also refused.
    if (period.from > period.to) {
        std::fputs("varnel-report: --from is after --to\n", stderr);
        return kWrongUsage;
    }
    try {
        const ReportSource source = ReportFiles::read(options->programDir, options->workingDir);
        const Logbook book = LogbookBuilder::build(
            source, period, now,
            options->site ? *options->site : ReportFiles::siteName(options->programDir));
        const LogbookTexts texts(options->language);
        // parse guarantees that exactly one output is set, so csv is used whenever pdf is empty.
        if (!options->pdf.isEmpty())
            LogbookPdf::write(book, texts, options->pdf);
        else
            LogbookCsv::write(book, texts, options->csv);
    } catch (const VarnelError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kFailed;
    }
    return 0;
}
