/*
 * mark stores holder keys as dynamic properties on a control. apply resolves them through the
 * catalogue for the window and each descendant, and it can be run again after a language switch.
 */
#include "ui/widgets/ControlNames.h"

#include "i18n/MessageCatalogue.h"

#include <QVariant>
#include <QWidget>

namespace ControlNames {

namespace {

constexpr char kNameHolder[] = "varnelNameHolder";
constexpr char kDescriptionHolder[] = "varnelDescriptionHolder";

void name(QWidget *control, const MessageCatalogue &messages)
{
    const QString nameHolder = control->property(kNameHolder).toString();
    // An empty name holder falls back to the window's title.
    control->setAccessibleName(nameHolder.isEmpty() ? control->window()->windowTitle()
                                                    : messages.text(nameHolder));
    const QString descriptionHolder = control->property(kDescriptionHolder).toString();
    // An empty description holder leaves any existing description as it is.
    if (!descriptionHolder.isEmpty())
        control->setAccessibleDescription(messages.text(descriptionHolder));
}

} // namespace

void mark(QWidget *control, QStringView nameHolder, QStringView descriptionHolder)
{
    // Both properties are always set, even to empty text, so a property check later finds any
    // marked control.
    control->setProperty(kNameHolder, nameHolder.toString());
    control->setProperty(kDescriptionHolder, descriptionHolder.toString());
}

void apply(QWidget *window, const MessageCatalogue &messages)
{
    // The window itself can be marked as well as its children.
    if (window->property(kNameHolder).isValid())
        name(window, messages);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->property(kNameHolder).isValid())
            name(control, messages);
    }
}

} // namespace ControlNames
