/*
 * Installs one object as the event filter on a widget and its child widgets, and swallows
 * right-button mouse events and context-menu events. A hash maps each hooked widget to its
 * destroyed-signal connection; this stops a widget being hooked twice and forgets it when it dies.
 */
#include "ui/browser/rightclickfilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace ql::ui {

RightClickFilter::RightClickFilter(QObject *parent)
    : QObject(parent)
{
}

void RightClickFilter::hook(QWidget *root)
{
    if (!root)
        return;
    hookOne(root);
    // Only widget children are followed; other child objects are skipped.
    for (QObject *child : root->children())
        if (child->isWidgetType())
            hook(static_cast<QWidget *>(child));
}

void RightClickFilter::hookOne(QWidget *widget)
{
    // Hooking again after every page load costs only the walk for widgets already hooked.
    if (m_hooked.contains(widget))
        return;
    widget->installEventFilter(this);
    m_hooked.insert(
        widget, connect(widget, &QObject::destroyed, this, [this](QObject *gone) { m_hooked.remove(gone); }));
}

bool RightClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning true stops the event; presses of other buttons pass on.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ql::ui
