#pragma once
// Every message box of the program goes through here, so tests can answer them. Boxes do not
// block: the caller goes on at once, the box keeps its window modal until it is closed.

#include <QString>

#include <functional>

class QWidget;

namespace ql::ui {

class Messages {
public:
    // `title` is empty for a box under the window's own title, `details` for a box without
    // them; the handler runs `then` (may be empty) when its stand-in for the box is closed.
    using Handler = std::function<void(
        const QString &title, const QString &text, const QString &details, std::function<void()> then)>;

    // Shows an information box with the fixed text under the window's title; `then` runs once
    // the box is closed (when the test handler says so).
    static void show(QWidget *parent, const QString &text, std::function<void()> then = {});
    // The same under a title of its own.
    static void showTitled(QWidget *parent, const QString &title, const QString &text, std::function<void()> then = {});
    // A fixed text with what lies behind it (an online failure's reason) one click away, behind
    // the box's details button; without details it is the plain box.
    static void showWithDetails(
        QWidget *parent, const QString &text, const QString &details, std::function<void()> then = {});
    static void showTitledWithDetails(QWidget *parent, const QString &title, const QString &text,
        const QString &details, std::function<void()> then = {});
    // Tests install a handler that records texts instead of opening boxes.
    static void setHandler(Handler handler);

private:
    static Handler &handler();
};

} // namespace ql::ui
