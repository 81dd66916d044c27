#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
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
    QString fileName() const;

    QDateEdit *edFrom() const { return m_from; }
    QDateEdit *edTo() const { return m_to; }
    QLineEdit *edFile() const { return m_file; }

private:
    void browse();
    void updateAccept();

    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_file;
    QPushButton *m_ok = nullptr;
};
