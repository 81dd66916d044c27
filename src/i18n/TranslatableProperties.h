#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TranslationRegistry;

// The translatable properties every window and the message catalogue must register: section,
// ID and target, grid blocks expanded. The shipped language file covers exactly these, and a
// window's registrations can be checked against them.
class TranslatableProperties final
{
public:
    struct Property
    {
        QString section;
        int id = 0;
        QString target;
    };

    static const QList<Property> &all();

    // One line per listed property that the registry lacks or holds under another target, and
    // per registered property that is not listed; only the given sections are compared.
    static QStringList differences(const TranslationRegistry &registry,
                                   const QStringList &sections);
};
