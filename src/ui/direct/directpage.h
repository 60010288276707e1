#pragma once
// The page "直选号" of 选择夹3: the box 直选编辑框 where the shrink puts its numbers, and a
// button that copies them with the line ends other programs expect.

#include <QWidget>

class QLabel;

namespace ql::ui {

class SafePlainTextEdit;

class DirectPage : public QWidget {
    Q_OBJECT
public:
    explicit DirectPage(QWidget *parent = nullptr);

    // The box's whole text (CRLF line breaks, as the shrink makes it), and its summary line,
    // which also stands above the box: a thousand numbers push the box's own last line far down.
    void showNumbers(const QString &text, const QString &summary);

private:
    void copyNumbers();

    SafePlainTextEdit *m_box;
    QLabel *m_summary;
};

} // namespace ql::ui
