#pragma once
// Text edits that survive a paste from an X clipboard without an owner (Qt 6.4 crashes in
// insertFromMimeData when the clipboard offers no formats). Use these for every text edit.

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ql::ui {

class SafePlainTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || source->formats().isEmpty())
            return;
        QPlainTextEdit::insertFromMimeData(source);
    }
};

class SafeTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || source->formats().isEmpty())
            return;
        QTextEdit::insertFromMimeData(source);
    }
};

} // namespace ql::ui
