/*
 * Registers a window's title as translatable property 1, written back through setWindowTitle.
 */
#include "ui/widgets/TextTranslation.h"

#include <QWidget>

using namespace Qt::StringLiterals;

void TextTranslation::addCaption(TranslationList &list, QWidget *window)
{
    list.add(
        1, u"Caption"_s, window->windowTitle(),
        [window](const QString &t) { window->setWindowTitle(t); }, window);
}
