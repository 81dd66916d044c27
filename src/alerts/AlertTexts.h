#pragma once

#include <QHash>
#include <QString>

class MessageCatalogue;

// The message holders' texts as they are at one moment, taken on the window thread and handed
// to the workers, which may not read the catalogue while a language switch rewrites it.
class AlertTexts final
{
public:
    AlertTexts() = default;
    static AlertTexts of(const MessageCatalogue &catalogue);

    // Empty for a name no holder has.
    QString text(QStringView holderName) const { return m_texts.value(holderName.toString()); }

private:
    QHash<QString, QString> m_texts;
};
