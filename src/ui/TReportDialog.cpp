/*
 * Builds the dialog that asks for a report's period and file. Two date edits default to the twelve
 * months up to today. The file name can be typed, or chosen in a non-native save dialog whose
 * filter picks PDF or CSV. OK is enabled only while the name is non-empty and the first day is not
 * after the last. fileName() completes a bare name with ".pdf".
 */
#include "ui/TReportDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kPdfFilter = u"PDF (*.pdf)"_s;
const QString kCsvFilter = u"CSV (*.csv)"_s;

QString suffixOf(const QString &filter)
{
    // Any filter other than the CSV one, an empty one included, means PDF.
    return filter == kCsvFilter ? u"csv"_s : u"pdf"_s;
}

QDateEdit *dateEdit(QDate date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setDisplayFormat(u"dd.MM.yyyy"_s);
    edit->setCalendarPopup(true);
    return edit;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TReportDialog::TReportDialog(const Texts &texts, QDate today, QWidget *parent)
    : QDialog(parent)
    , m_from(dateEdit(today.addMonths(-12), this))
    , m_to(dateEdit(today, this))
    , m_file(new QLineEdit(this))
    , m_saveDialog(new QFileDialog(this, texts.caption))
{
    setObjectName(u"ReportDialog"_s);
    setWindowTitle(texts.caption);
    m_from->setObjectName(u"edFrom"_s);
    m_to->setObjectName(u"edTo"_s);
    m_file->setObjectName(u"edFile"_s);

    m_saveDialog->setObjectName(u"SaveDialog"_s);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_saveDialog->setNameFilters({kPdfFilter, kCsvFilter});
    // PDF is the first filter, so the suffix starts as "pdf" to match it.
    m_saveDialog->setDefaultSuffix(suffixOf(kPdfFilter));
    // So that the dialog asks before replacing the file the report will really write.
    connect(m_saveDialog, &QFileDialog::filterSelected, m_saveDialog,
            [this](const QString &filter) { m_saveDialog->setDefaultSuffix(suffixOf(filter)); });
    // fileSelected fires once the save dialog is accepted, and fileChosen puts the name into the
    // line edit.
    connect(m_saveDialog, &QFileDialog::fileSelected, this, &TReportDialog::fileChosen);

    auto *browseButton = new QPushButton(texts.browse, this);
    browseButton->setObjectName(u"btnBrowse"_s);
    connect(browseButton, &QPushButton::clicked, this, &TReportDialog::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browseButton);

    auto *form = new QFormLayout;
    form->addRow(plainLabel(texts.from, this), m_from);
    form->addRow(plainLabel(texts.to, this), m_to);
    form->addRow(plainLabel(texts.file, this), fileRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // m_ok must be set before the first call to updateAccept at the end of the constructor.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_file, &QLineEdit::textChanged, this, &TReportDialog::updateAccept);
    connect(m_from, &QDateEdit::dateChanged, this, &TReportDialog::updateAccept);
    connect(m_to, &QDateEdit::dateChanged, this, &TReportDialog::updateAccept);

    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
    // The name starts empty, so OK starts disabled.
    updateAccept();
}

QDate TReportDialog::firstDay() const
{
    return m_from->date();
}

QDate TReportDialog::lastDay() const
{
    return m_to->date();
}

QString TReportDialog::fileName() const
{
    // For example, " report " gives "report.pdf", while "Report.CSV" is kept as it is. An empty
    // name stays empty so that updateAccept can disable OK.
    const QString name = m_file->text().trimmed();
    if (name.isEmpty() || name.endsWith(u".pdf"_s, Qt::CaseInsensitive) ||
        name.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return name;
    return name + u".pdf"_s;
}

void TReportDialog::browse()
{
    // A name already typed is preselected in the save dialog.
    if (!m_file->text().trimmed().isEmpty())
        m_saveDialog->selectFile(m_file->text().trimmed());
    // open() does not block; the choice arrives later in fileChosen.
    m_saveDialog->open();
}

void TReportDialog::fileChosen(const QString &name)
{
    // The filter decides the format: a report's suffix other than the filter's is replaced.
    const QString suffix = u'.' + suffixOf(m_saveDialog->selectedNameFilter());
    QString chosen = name;
    // For example, with the CSV filter, "a.pdf" loses ".pdf" and becomes "a.csv". "a.csv" is kept
    // unchanged, and "a" becomes "a.csv".
    for (const QString &other : {u".pdf"_s, u".csv"_s}) {
        if (other != suffix && chosen.endsWith(other, Qt::CaseInsensitive))
            chosen.chop(other.size());
    }
    m_file->setText(chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix);
}

void TReportDialog::updateAccept()
{
    // For example, from 10.03 to 09.03 disables OK, as does an empty or blank name.
    m_ok->setEnabled(!fileName().isEmpty() && firstDay() <= lastDay());
}
