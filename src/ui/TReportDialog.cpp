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
{
    setObjectName(u"ReportDialog"_s);
    setWindowTitle(texts.caption);
    m_from->setObjectName(u"edFrom"_s);
    m_to->setObjectName(u"edTo"_s);
    m_file->setObjectName(u"edFile"_s);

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
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_file, &QLineEdit::textChanged, this, &TReportDialog::updateAccept);
    connect(m_from, &QDateEdit::dateChanged, this, &TReportDialog::updateAccept);
    connect(m_to, &QDateEdit::dateChanged, this, &TReportDialog::updateAccept);

    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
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
    return m_file->text().trimmed();
}

void TReportDialog::browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), fileName(),
                                                        u"PDF (*.pdf);;CSV (*.csv)"_s);
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void TReportDialog::updateAccept()
{
    m_ok->setEnabled(!fileName().isEmpty() && firstDay() <= lastDay());
}
