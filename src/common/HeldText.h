#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// A message the lower layers compose when something fails: the message holder that gives its
// text in the language in force, read at the moment the message is made, from any thread. With
// no holders installed (the command-line tools, the layers' own tests) the built-in English text
// stands.
struct HeldText
{
    const char16_t *holder;
    const char16_t *fallback;

    QString text() const;

    // The holder's current text; an empty text when no holders are installed or the name is
    // unknown.
    static QString ofHolder(QStringView holderName);

    // While it lives, held texts are read from source, which must be callable from any thread.
    // The one before it comes back when it ends.
    class Installed
    {
    public:
        using Source = std::function<QString(QStringView holderName)>;

        explicit Installed(Source source);
        ~Installed();
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;

    private:
        Source m_previous;
    };
};
