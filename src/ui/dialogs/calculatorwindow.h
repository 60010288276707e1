#pragma once
// The betting calculator "青鸾计划通倍投计算器": the calculator page of the maker's site in a frame
// that cuts off the site's head, so only the calculator shows.

#include <QWidget>

namespace ql::ui {

class BrowserBox;
class RightClickFilter;

class CalculatorWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalculatorWindow(QWidget *parent = nullptr);

    // Loads the calculator page at `address` (guarded against right clicks first) and shows
    // the window.
    void open(const QString &address);

    BrowserBox *browser() const { return m_box; }

private:
    BrowserBox *m_box = nullptr;
    RightClickFilter *m_rightClicks = nullptr;
};

} // namespace ql::ui
