#pragma once
// The about window "关于": the product, its version, the notice and the links to the maker's
// site and forum. Modal while it is up, without an event loop of its own.

#include <QDialog>

namespace ql::ui {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `version` is the running version ("2.2.1"); the addresses are the program's settings.
    AboutWindow(
        const QString &version, const QString &siteAddress, const QString &forumAddress, QWidget *parent = nullptr);
};

} // namespace ql::ui
