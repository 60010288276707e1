#pragma once
// Small construction helpers shared by the windows.

#include <QString>

namespace ql::ui {

// Gives a new widget its control name, the one the system's texts use (tests find controls by it).
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace ql::ui
