#include "ui/common/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QWidget>

namespace ql::ui {

Messages::Handler &Messages::handler()
{
    static Handler h;
    return h;
}

void Messages::setHandler(Handler h)
{
    handler() = std::move(h);
}

void Messages::show(QWidget *parent, const QString &text, std::function<void()> then)
{
    showTitled(parent, QString(), text, std::move(then));
}

void Messages::showTitled(QWidget *parent, const QString &title, const QString &text, std::function<void()> then)
{
    showTitledWithDetails(parent, title, text, QString(), std::move(then));
}

void Messages::showWithDetails(QWidget *parent, const QString &text, const QString &details, std::function<void()> then)
{
    showTitledWithDetails(parent, QString(), text, details, std::move(then));
}

void Messages::showTitledWithDetails(
    QWidget *parent, const QString &title, const QString &text, const QString &details, std::function<void()> then)
{
    if (handler()) {
        handler()(title, text, details, std::move(then));
        return;
    }
    QWidget *owner = parent ? parent->window() : QApplication::activeWindow();
    const QString shownTitle = !title.isEmpty() ? title : owner ? owner->windowTitle() : QString();
    auto *box = new QMessageBox(QMessageBox::Information, shownTitle, text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // An address or a reason in a box is there to be copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!details.isEmpty())
        box->setDetailedText(details);
    // A short text makes a box narrower than its title, which the desktop then cuts to "青鸾…":
    // a row as wide as the title (and the title bar's buttons) keeps it whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int titleWidth = box->fontMetrics().horizontalAdvance(shownTitle) + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
    }
    // A hidden owner (the main window before it is shown) cannot hold a window-modal box.
    box->setWindowModality(owner && owner->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    if (then)
        QObject::connect(box, &QDialog::finished, box, [then = std::move(then)] { then(); });
    box->show();
}

} // namespace ql::ui
