#pragma once

#include "i18n/TranslationList.h"

#include <QString>

class QWidget;

// The translatable properties nearly every window has: its caption, and the texts of its
// labels, buttons and actions. Each is registered with the window as the guard, so a window
// that is gone is never set.
namespace TextTranslation {
// Property 1, "Caption": the window's title.
void addCaption(TranslationList &list, QWidget *window);

// The text of anything with text() and setText().
template <typename HasText>
void addText(TranslationList &list, int id, const QString &target, HasText *item, QObject *window)
{
    list.add(
        id, target, item->text(), [item](const QString &t) { item->setText(t); }, window);
}
} // namespace TextTranslation
