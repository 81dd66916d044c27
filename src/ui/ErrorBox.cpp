#include "ui/ErrorBox.h"

#include "ui/FrontWindow.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct Shown
{
    QPointer<QMessageBox> box;
    QStringList messages;
};

Shown &shown()
{
    static Shown instance;
    return instance;
}

void showMessages()
{
    Shown &s = shown();
    s.box->setText(s.messages.join(u"\n\n"_s));
    s.box->setWindowTitle(s.messages.size() > 1 ? u"Varnel (%1)"_s.arg(s.messages.size())
                                                : u"Varnel"_s);
}

} // namespace

namespace ErrorBox {

void show(QWidget *fallback, const QString &message)
{
    Shown &s = shown();
    if (s.box) {
        if (!s.messages.contains(message)) {
            s.messages.append(message);
            showMessages();
        }
        s.box->raise();
        s.box->activateWindow();
        return;
    }
    // Messages may carry names, SMS text or file contents: never rich text.
    auto *box = new QMessageBox(QMessageBox::Critical, u"Varnel"_s, QString(), QMessageBox::Ok,
                                FrontWindow::current(fallback));
    box->setObjectName(u"ErrorBox"_s);
    box->setTextFormat(Qt::PlainText);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    s.box = box;
    s.messages = {message};
    showMessages();
    // Over a dialog that waits for the operator it holds that dialog; over the main window it
    // never takes the main window's clicks away.
    FrontWindow::keepInFront(box, fallback, true);
}

QMessageBox *current()
{
    return shown().box;
}

qsizetype count()
{
    return shown().box ? shown().messages.size() : 0;
}

} // namespace ErrorBox
