#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

// Qt's own texts (standard buttons, the file dialog, a progress window's Cancel) in the
// language in force: Bulgarian from Qt's translation files while the built-in language is in
// force, Qt's own English under any language file. Without Qt's translation files the texts
// simply stay in English.
class QtOwnTexts final : public QObject
{
    Q_OBJECT

public:
    static inline const QString kBulgarianFile = QStringLiteral("qtbase_bg");

    // translationsDir: where Qt's translation files are; Qt's installed folder by default.
    explicit QtOwnTexts(QString translationsDir = defaultDir(), QObject *parent = nullptr);
    ~QtOwnTexts() override;

    static QString defaultDir();

    // Follows the language just applied (LanguageList IDs).
    void follow(int languageId);
    bool isInstalled() const { return m_installed; }

private:
    QString m_dir;
    QTranslator m_translator;
    bool m_loaded = false;
    bool m_installed = false;
};
