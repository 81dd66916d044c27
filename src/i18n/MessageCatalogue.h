#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringView>

class TranslationRegistry;

// The message holders: named texts that the program composes its run-time messages from.
// Each holder sits under a window section and ID like any translatable property, so a language
// can replace it; code reads text() at the moment it needs the message, never caching it, so
// every message follows the language in force.
//
// The file layer reads holders from its worker threads too: text() may be called from any thread,
// the texts are changed on the window thread only.
//
// Holder texts may come from a language file, which is untrusted: show them as plain text.
class MessageCatalogue final : public QObject
{
    Q_OBJECT

public:
    struct Holder
    {
        QString section;
        int id = 0;
        QString name;
        QString builtIn;
        QString text;
    };

    explicit MessageCatalogue(QObject *parent = nullptr);

    // The holder's current text; an unknown name yields an empty text.
    QString text(QStringView holderName) const;

    // Replaces the text of the holder registered under section (letter case ignored) and id.
    // Returns false when no holder has that place.
    bool setText(QStringView section, int id, const QString &text);

    // Gives every holder its built-in text back.
    void restoreBuiltIn();

    // Lists every holder's caption under its window's section, so that switching language
    // reaches the holders like any other translatable property.
    void registerHolders(TranslationRegistry &registry);

    const QList<Holder> &holders() const { return m_holders; }

signals:
    void textsChanged();

private:
    Holder *find(QStringView section, int id);

    mutable QMutex m_textLock;
    QList<Holder> m_holders;
};
