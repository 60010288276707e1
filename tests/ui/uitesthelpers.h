#pragma once
// Shared pieces of the widget tests: a program home in a temporary directory, the recorded
// message boxes, and driving the start window.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

#include "ui/app/session.h"
#include "ui/mainwindow/mainwindow.h"

// Records every message box text instead of showing it.
struct MessageLog {
    MessageLog();
    ~MessageLog();
    QStringList texts;
};

// Polls (processing events) until `done` holds or `ms` pass.
bool waitFor(const std::function<bool()> &done, int ms = 10000);

// Runs `action` once the modal start window is up and its enter button is enabled.
void whenStartWindowReady(const std::function<void(QWidget *startWindow)> &action);

// Builds the main window with fakes (no network: every fetch answers ""), runs its creation
// step and enters through the start window. The window owns nothing of the session.
ql::ui::MainWindow *enterMainWindow(ql::ui::Session &session, ql::ui::MainWindow::Services services = {});

// Fills the session's draw table from a bundled draw file (the newest `last` draws).
void fillDraws(ql::ui::Session &session, const QString &dataFile, int last);

// Saves a picture of `w` as DIR/NAME.png when QL_SCREENSHOT_DIR is set (a look for people).
void saveScreenshot(QWidget *w, const QString &name);
