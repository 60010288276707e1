#include "ui/common/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace ql::ui {

Messages::Handler &Messages::handler()
{
    static Handler h;
    return h;
}

void Messages::setHandler(Handler h) { handler() = std::move(h); }

void Messages::show(QWidget *parent, const QString &text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    QMessageBox::information(owner, owner ? owner->windowTitle() : QString(), text);
}

}  // namespace ql::ui
