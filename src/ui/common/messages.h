#pragma once
// Every message box of the program goes through here, so tests can answer them.

#include <QString>

#include <functional>

class QWidget;

namespace ql::ui {

class Messages {
public:
    using Handler = std::function<void(const QString &text)>;

    // Shows an information box with the fixed text (or hands it to the test handler).
    static void show(QWidget *parent, const QString &text);
    // Tests install a handler that records texts instead of opening modal boxes.
    static void setHandler(Handler handler);

private:
    static Handler &handler();
};

}  // namespace ql::ui
