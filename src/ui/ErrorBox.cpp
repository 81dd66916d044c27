#include "ui/ErrorBox.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

struct Pending
{
    QPointer<QWidget> parent;
    QString message;
};

struct Queue
{
    QPointer<QMessageBox> box;
    QList<Pending> waiting;
};

Queue &queue()
{
    static Queue instance;
    return instance;
}

void showNext()
{
    Queue &q = queue();
    if (q.box || q.waiting.isEmpty())
        return;
    const Pending next = q.waiting.takeFirst();
    // Messages may carry names, SMS text or file contents: never rich text.
    auto *box = new QMessageBox(QMessageBox::Critical, u"Varnel"_s, next.message, QMessageBox::Ok,
                                next.parent);
    box->setTextFormat(Qt::PlainText);
    q.box = box;
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    // Also when the parent window takes the box with it.
    QObject::connect(box, &QObject::destroyed, qApp,
                     [] { QMetaObject::invokeMethod(qApp, &showNext, Qt::QueuedConnection); });
    // A box answers to its window: over a dialog that waits for the operator it holds that
    // dialog, but a report over the main window never takes the main window's clicks away.
    const bool overDialog = next.parent && next.parent->window()->isModal();
    box->setWindowModality(overDialog ? Qt::WindowModal : Qt::NonModal);
    box->show();
}

} // namespace

namespace ErrorBox {

void show(QWidget *parent, const QString &message)
{
    Queue &q = queue();
    if (q.box && q.box->text() == message)
        return;
    for (const Pending &pending : std::as_const(q.waiting)) {
        if (pending.message == message)
            return;
    }
    q.waiting.append({parent, message});
    showNext();
}

QMessageBox *current()
{
    return queue().box;
}

qsizetype waiting()
{
    return queue().waiting.size();
}

} // namespace ErrorBox
