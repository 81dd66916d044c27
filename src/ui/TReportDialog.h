#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QFileDialog;
class QLineEdit;
class QPushButton;

// Asks for a report's period and its file. The texts come from the log window's translatable
// captions, read when the dialog opens.
class TReportDialog final : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString caption;
        QString from;
        QString to;
        QString file;
        QString browse;
    };

    TReportDialog(const Texts &texts, QDate today, QWidget *parent = nullptr);

    QDate firstDay() const;
    QDate lastDay() const;
    // The name given; one ending in neither ".pdf" nor ".csv" gets ".pdf", the report it makes.
    QString fileName() const;

    QDateEdit *edFrom() const { return m_from; }
    QDateEdit *edTo() const { return m_to; }
    QLineEdit *edFile() const { return m_file; }
    // The save dialog the browse button opens; the report's format follows its filter: a name
    // chosen there gets the filter's suffix, in place of the other report's.
    QFileDialog *SaveDialog() const { return m_saveDialog; }

private:
    void browse();
    void fileChosen(const QString &name);
    void updateAccept();

    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_file;
    QFileDialog *m_saveDialog;
    QPushButton *m_ok = nullptr;
};
