#pragma once
// Every message box of the program goes through here, so tests can answer them. Boxes do not
// block: the caller goes on at once, the box keeps its window modal until it is closed.

#include <QString>

#include <functional>

class QWidget;

namespace ql::ui {

class Messages {
public:
    using Handler = std::function<void(const QString &text)>;

    // Shows an information box with the fixed text; `then` runs once the box is closed (at
    // once under a test handler).
    static void show(QWidget *parent, const QString &text, std::function<void()> then = {});
    // Tests install a handler that records texts instead of opening boxes.
    static void setHandler(Handler handler);

private:
    static Handler &handler();
};

} // namespace ql::ui
