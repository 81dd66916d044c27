#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class LanguageFile;

// One window's translatable properties, under the window's section name. Each entry keeps the
// property's built-in value, captured when the window registers it, and a setter that puts a
// text into the property.
//
// The texts handed to a setter may come from a language file: untrusted, to be shown as plain
// text only.
class TranslationList final
{
public:
    using Setter = std::function<void(const QString &text)>;
    using GridSetter = std::function<void(QStringView property, const QString &text)>;

    struct Entry
    {
        int id = 0;
        QString target; // e.g. "BtnPlay.Hint", or "Caption" for the window itself
        QString builtIn;
        Setter setter;
        // When given, the entry is skipped once this object is gone.
        QPointer<QObject> guard;
        bool guarded = false;
    };

    // The 18 properties of a grid block, in the order of their consecutive IDs.
    static const std::array<QString, 18> &gridBlockProperties();

    explicit TranslationList(QString section);

    const QString &section() const { return m_section; }
    const QList<Entry> &entries() const { return m_entries; }
    const Entry *entry(int id) const;

    // Adds a property; an ID that is not positive or already listed is refused (returns false).
    bool add(int id, QString target, QString builtIn, Setter setter, QObject *guard = nullptr);

    // Adds a grid's block of 18 IDs from firstId. builtIn holds the design values in the order
    // of gridBlockProperties(); the setter is told which property to set. Returns false, adding
    // nothing, when any of the 18 IDs is taken or firstId is not positive.
    bool addGridBlock(int firstId, const QString &gridName, const std::array<QString, 18> &builtIn,
                      GridSetter setter, QObject *guard = nullptr);

    // Sets every property to the file's value for its ID, or to its built-in value when the file
    // has none; a null file restores every built-in value.
    void apply(const LanguageFile *file) const;

private:
    QString m_section;
    QList<Entry> m_entries;
};
