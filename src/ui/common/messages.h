#pragma once
// Every message box of the program goes through here, so tests can answer them. Boxes do not
// block: the caller goes on at once, the box keeps its window modal until it is closed.

#include <QString>

#include <functional>

class QWidget;

namespace ql::ui {

class Messages {
public:
    // `title` is empty for a box under the window's own title; the handler runs `then` (may be
    // empty) when its stand-in for the box is closed.
    using Handler = std::function<void(const QString &title, const QString &text, std::function<void()> then)>;

    // Shows an information box with the fixed text under the window's title; `then` runs once
    // the box is closed (when the test handler says so).
    static void show(QWidget *parent, const QString &text, std::function<void()> then = {});
    // The same under a title of its own.
    static void showTitled(QWidget *parent, const QString &title, const QString &text, std::function<void()> then = {});
    // Tests install a handler that records texts instead of opening boxes.
    static void setHandler(Handler handler);

private:
    static Handler &handler();
};

} // namespace ql::ui
