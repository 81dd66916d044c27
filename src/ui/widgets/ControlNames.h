#pragma once

#include <QStringView>

class MessageCatalogue;
class QWidget;

// What assistive tools call the controls that have no caption of their own: search fields,
// grids, fields without a label and buttons that show only an image. A window marks each such
// control with the message holders of its name and description; apply gives every marked
// control of a window the holders' texts in the language in force. A grid marked without a
// name holder is named after its window.
namespace ControlNames {

void mark(QWidget *control, QStringView nameHolder, QStringView descriptionHolder = {});
void apply(QWidget *window, const MessageCatalogue &messages);

} // namespace ControlNames
