/*
 * Checks ErrorMessage::ofCurrentException, which is called inside a catch-all handler and turns
 * whatever is being handled into text for the operator. A VarnelError gives its own message, a
 * standard exception gives its description, and any other thrown value gives a fixed fallback.
 */
#include "common/ErrorMessage.h"
#include "common/VarnelError.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

class TestErrorMessage : public QObject
{
    Q_OBJECT

private slots:
    void whatTheOperatorReads_data();
    void whatTheOperatorReads();
};

namespace {

enum class Thrown { Varnel, Standard, Other };

void throwOne(Thrown kind)
{
    switch (kind) {
    case Thrown::Varnel:
        throw VarnelError(u"Cannot open file \"Log.dbt\". Няма достъп"_s);
    case Thrown::Standard:
        // The description's non-ASCII bytes must come out as the Cyrillic text in the expected
        // message.
        throw std::runtime_error("bad allocation in \xD0\xBB\xD0\xBE\xD0\xB3");
    case Thrown::Other:
        throw 42;
    }
}

} // namespace

void TestErrorMessage::whatTheOperatorReads_data()
{
    QTest::addColumn<Thrown>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("own error, its exact text")
        << Thrown::Varnel << u"Cannot open file \"Log.dbt\". Няма достъп"_s;
    QTest::newRow("standard exception, its description")
        << Thrown::Standard << u"bad allocation in лог"_s;
    // Escaping the guard would end the program; the operator is told something instead.
    QTest::newRow("anything else") << Thrown::Other << u"Unknown error"_s;
}

void TestErrorMessage::whatTheOperatorReads()
{
    QFETCH(Thrown, kind);
    QFETCH(QString, message);
    QString read;
    try {
        throwOne(kind);
    } catch (...) {
        // It is called only inside the catch block, where there is a current exception for it to
        // read.
        read = ErrorMessage::ofCurrentException();
    }
    QCOMPARE(read, message);
}

QTEST_GUILESS_MAIN(TestErrorMessage)
#include "tst_errormessage.moc"
