#pragma once
// Shared pieces of the widget tests: a program home in a temporary directory, the recorded
// message boxes, and driving the start window.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

namespace ql::ui {
class MainWindow;
}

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

template <typename T>
T *child(QWidget *root, const QString &name);
