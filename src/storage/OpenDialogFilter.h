#pragma once

#include <QString>
#include <QStringList>

// An open dialog's filter as the language files write it, "description|mask|description|mask",
// turned into the name filters a file dialog takes: "description (mask mask)".
class OpenDialogFilter final
{
public:
    static QStringList nameFilters(const QString &filter);
};
