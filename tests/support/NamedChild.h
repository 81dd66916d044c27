#pragma once

#include <QObject>
#include <QString>
#include <QTest>

// A window's child by its object name, as the language files and the accessibility bus know
// it; a missing one fails the test at once rather than crashing it.
template <typename T> T *namedChild(const QObject &window, const QString &name)
{
    T *child = window.findChild<T *>(name);
    if (!child)
        qFatal("no child %s", qPrintable(name));
    return child;
}
