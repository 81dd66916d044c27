#pragma once

#include <QLocale>
#include <QString>

// Cell texts that read as plain numbers are stored with "." as decimal separator and no
// thousand separators, so a file saved under one locale reads right under another.
class NumberText final
{
public:
    // The machine's own locale by default, as the files were always written: the interface
    // language, which sets Qt's default locale, must not change what a file holds.
    explicit NumberText(const QLocale &locale = fileLocale());

    // The locale files are written in: the system's, unless another was set (a test standing
    // in for another machine). Set it before any file is read or written.
    static QLocale fileLocale();
    static void setFileLocale(const QLocale &locale);

    // The text as saved: separators of the locale normalized when the text is a plain number.
    QString toStored(const QString &text) const;
    // Whether toStored would give anything but text itself.
    bool changesOnSave(QStringView text) const;
    // The text as loaded: "." turned into the locale's decimal separator in a stored number.
    QString fromStored(const QString &text) const;
    // Whether fromStored would give anything but text itself.
    bool changesOnLoad(QStringView text) const;

    // Digits with an optional leading "-", at most one decimal separator, and thousand
    // separators each followed by at least three digits (so dates and times never qualify).
    static bool isPlainNumber(QStringView text, QStringView decimal, QStringView group);

private:
    QString m_decimal;
    QString m_group;
};
