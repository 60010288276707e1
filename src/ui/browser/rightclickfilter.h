#pragma once
// Keeps right clicks from reaching a browser box's page, so the page shows no menu of its own.
// hook() watches a widget and, recursively, its children; a widget is watched at most once.
// Web views build their render widgets while loading, so owners hook a box again whenever it
// has finished a page. Right-button presses, releases and double clicks and context-menu
// events are swallowed; every other event goes on unchanged.

#include <QHash>
#include <QObject>

class QWidget;

namespace ql::ui {

class RightClickFilter : public QObject {
    Q_OBJECT
public:
    explicit RightClickFilter(QObject *parent = nullptr);

    // Hooks `root` and every descendant widget not hooked yet.
    void hook(QWidget *root);

    // The registry: widgets hooked and alive. A widget leaves it when it is destroyed, so a
    // new widget at the same address is hooked anew.
    int hookedCount() const { return static_cast<int>(m_hooked.size()); }
    bool isHooked(const QObject *widget) const { return m_hooked.contains(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hookOne(QWidget *widget);

    QHash<const QObject *, QMetaObject::Connection> m_hooked;
};

} // namespace ql::ui
