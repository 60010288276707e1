#pragma once
// The page "显结果" of 选择夹3: the plan report box 结果编辑框, the copy button and one line
// of honest statistics about the run under it.

#include <QWidget>

class QLabel;
class QPushButton;

namespace ql::ui {

class SafePlainTextEdit;

class ResultPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultPage(QWidget *parent = nullptr);

    // The report exactly as the plan run made it (CRLF line ends kept for copying).
    void setReport(const QString &report);
    QString report() const { return m_report; }
    void setStatistics(const QString &line);

    // The action of 按钮4: the whole report to the clipboard, then the fixed message.
    void copyReport();

private:
    SafePlainTextEdit *m_box;
    QLabel *m_stats;
    QPushButton *m_copy;
    QString m_report;
};

}  // namespace ql::ui
