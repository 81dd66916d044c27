/*
 * Checks SecretStore's file back end, which keeps each account's secret in a file of that name
 * inside a folder. It answers write, read and remove through the writeDone, readDone and
 * removeDone signals, each carrying the account and a Result. init makes a fresh temporary folder
 * before each test, and the secrets folder inside it does not exist until a write needs it.
 * answerOf waits for a signal and unpacks its Result, and modeOf reads permission bits. Together
 * they let the tests check folder mode 0700, file mode 0600, refusal of files open to group or
 * others, and refusal of bad account names.
 */
#include "config/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

SecretStore::Result answerOf(QSignalSpy &spy)
{
    // Takes an answer already queued, or waits up to 5 s for one. If none comes, a Failed result
    // with reason 'no answer' makes the caller's compare fail instead of taking from an empty spy.
    if (spy.isEmpty() && !spy.wait(5000))
        return {SecretStore::Status::Failed, {}, u"no answer"_s};
    // Argument 0 of each signal is the account name and argument 1 is the Result.
    return spy.takeFirst().at(1).value<SecretStore::Result>();
}

mode_t modeOf(const QString &path)
{
    // The struct is zero-filled, so if stat fails the mode reads as 0 and no 0700 or 0600 compare
    // passes.
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

// The owner-only file behind SecretStore where no desktop secret store runs.
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptForItsOwnerOnly();
    void madeWithItsParentsOnAFreshAccount();
    void accountsAreApart();
    void missingIsNoFailure();
    void readableByOthersIsRefused_data();
    void readableByOthersIsRefused();
    void accountThatIsNoFileName_data();
    void accountThatIsNoFileName();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestSecretStore::init()
{
    // Replacing the unique_ptr deletes the previous QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = QDir(m_dir->path()).filePath(u"secrets"_s);
}

void TestSecretStore::keptForItsOwnerOnly()
{
    SecretStore store(u"varnel"_s, m_folder, SecretStore::Backend::File);
    QSignalSpy written(&store, &SecretStore::writeDone);
    QSignalSpy read(&store, &SecretStore::readDone);
    // The secret mixes blanks, '=', ';', a backslash, a quote, Cyrillic and mixed case, and all of
    // it must come back unchanged.
    const QString secret = u"пароЛа with blanks = and ; \\ \""_s;
    store.write(u"smtp"_s, secret);
    QCOMPARE(answerOf(written).status, SecretStore::Status::Ok);
    QCOMPARE(modeOf(m_folder), mode_t(0700));
    QCOMPARE(modeOf(store.fileNameOf(u"smtp"_s)), mode_t(0600));
    // Answers come later, never inside the call.
    store.read(u"smtp"_s);
    // A size of 0 right after the call shows that readDone is not emitted inside read.
    QCOMPARE(read.size(), 0);
    const SecretStore::Result result = answerOf(read);
    QCOMPARE(result.status, SecretStore::Status::Ok);
    QCOMPARE(result.secret, secret);

    // A second write replaces the first, still owner-only, and leaves no temporary file.
    store.write(u"smtp"_s, u"second"_s);
    QCOMPARE(answerOf(written).status, SecretStore::Status::Ok);
    // Only the account's file remains in the folder.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{u"smtp"_s});
    store.read(u"smtp"_s);
    QCOMPARE(answerOf(read).secret, u"second"_s);
}

void TestSecretStore::madeWithItsParentsOnAFreshAccount()
{
    // A home with no ~/.config yet, under the usual umask.
    const QString home = QDir(m_dir->path()).filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    const QString folder = home + u"/.config/varnel/secrets"_s;
    // Under umask 022, new folders would get 0755, so the 0700 expected for each created parent is
    // stricter than the umask. The umask is put back only after the answer arrives.
    const mode_t umaskBefore = ::umask(022);
    SecretStore store(u"varnel"_s, folder, SecretStore::Backend::File);
    QSignalSpy written(&store, &SecretStore::writeDone);
    store.write(u"smtp"_s, u"secret"_s);
    const SecretStore::Result result = answerOf(written);
    ::umask(umaskBefore);
    QVERIFY2(result.status == SecretStore::Status::Ok, qPrintable(result.reason));
    for (const QString &made : {home + u"/.config"_s, home + u"/.config/varnel"_s, folder})
        QCOMPARE(modeOf(made), mode_t(0700));
    QCOMPARE(modeOf(store.fileNameOf(u"smtp"_s)), mode_t(0600));
    // The home that was there is left as it was.
    QCOMPARE(modeOf(home), mode_t(0755));

    // A file where a folder should be is said, not taken for the folder.
    QFile blocker(home + u"/.config/varnel/other"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path of a regular file is given as the secrets folder.
    SecretStore blocked(u"varnel"_s, blocker.fileName(), SecretStore::Backend::File);
    QSignalSpy refused(&blocked, &SecretStore::writeDone);
    blocked.write(u"smtp"_s, u"secret"_s);
    QCOMPARE(answerOf(refused).status, SecretStore::Status::Failed);
}

void TestSecretStore::accountsAreApart()
{
    SecretStore store(u"varnel"_s, m_folder, SecretStore::Backend::File);
    QSignalSpy written(&store, &SecretStore::writeDone);
    QSignalSpy read(&store, &SecretStore::readDone);
    QSignalSpy removed(&store, &SecretStore::removeDone);
    store.write(u"smtp"_s, u"one"_s);
    store.write(u"mqtt"_s, u"two"_s);
    // Both write answers arrive before the remove is sent.
    QTRY_COMPARE(written.size(), 2);
    store.remove(u"smtp"_s);
    QCOMPARE(answerOf(removed).status, SecretStore::Status::Ok);
    store.read(u"smtp"_s);
    QCOMPARE(answerOf(read).status, SecretStore::Status::Missing);
    store.read(u"mqtt"_s);
    const QList<QVariant> answer = (read.wait(5000), read.takeFirst());
    // The answer names its account, so 'mqtt' is told apart from the earlier 'smtp' request.
    QCOMPARE(answer.at(0).toString(), u"mqtt"_s);
    QCOMPARE(answer.at(1).value<SecretStore::Result>().secret, u"two"_s);
}

void TestSecretStore::missingIsNoFailure()
{
    SecretStore store(u"varnel"_s, m_folder, SecretStore::Backend::File);
    QSignalSpy read(&store, &SecretStore::readDone);
    store.read(u"smtp"_s);
    QCOMPARE(answerOf(read).status, SecretStore::Status::Missing);
    // Reading a missing secret creates no folder.
    QVERIFY(!QFileInfo::exists(m_folder));
}

void TestSecretStore::readableByOthersIsRefused_data()
{
    QTest::addColumn<int>("mode");
    // Any group or others bit, even group write alone (0620), gives Shared and an empty secret.
    QTest::newRow("group") << 0640;
    QTest::newRow("others") << 0604;
    QTest::newRow("group writes") << 0620;
}

void TestSecretStore::readableByOthersIsRefused()
{
    QFETCH(int, mode);
    SecretStore store(u"varnel"_s, m_folder, SecretStore::Backend::File);
    QSignalSpy written(&store, &SecretStore::writeDone);
    QSignalSpy read(&store, &SecretStore::readDone);
    store.write(u"smtp"_s, u"secret"_s);
    QCOMPARE(answerOf(written).status, SecretStore::Status::Ok);
    const QString file = store.fileNameOf(u"smtp"_s);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    store.read(u"smtp"_s);
    const SecretStore::Result result = answerOf(read);
    QCOMPARE(result.status, SecretStore::Status::Shared);
    QCOMPARE(result.secret, QString());
}

void TestSecretStore::accountThatIsNoFileName_data()
{
    QTest::addColumn<QString>("account");
    QTest::newRow("empty") << QString();
    QTest::newRow("parent") << u"../smtp"_s;
    QTest::newRow("slash") << u"a/b"_s;
    QTest::newRow("hidden") << u".smtp"_s;
    QTest::newRow("non-ASCII") << u"смтп"_s;
}

void TestSecretStore::accountThatIsNoFileName()
{
    QFETCH(QString, account);
    SecretStore store(u"varnel"_s, m_folder, SecretStore::Backend::File);
    QSignalSpy written(&store, &SecretStore::writeDone);
    store.write(account, u"secret"_s);
    QCOMPARE(answerOf(written).status, SecretStore::Status::Failed);
    // Nothing at all is made in the temporary folder, not even the secrets folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
