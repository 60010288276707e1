#pragma once
// The page "显结果" of 选择夹3: the plan report box 结果编辑框, the copy button and one line
// of honest statistics about the run under it.

#include <QWidget>

class QLabel;

namespace ql::ui {

class SafePlainTextEdit;

class ResultPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultPage(QWidget *parent = nullptr);

    // The report exactly as the plan run made it (CRLF line ends, kept for copying), scrolled
    // so that lines `firstShown` to `lastShown` (from 0) are in view.
    void showReport(const QString &report, int firstShown, int lastShown);
    void setStatistics(const QString &line);
    // The maker's notice of the start configuration, shown until the first plan run.
    void showNotice(const QString &notice);
    // The table the report spoke of is gone (a new history): report and statistics go with it.
    // The notice stays.
    void clear();
    // What the box shows, with CRLF line ends: the report, the notice or nothing.
    QString text() const { return m_report; }

private:
    void showText(const QString &crlfText);
    void copyReport();
    void scrollToLine(int line);

    SafePlainTextEdit *m_box;
    QLabel *m_stats;
    QString m_report;
    bool m_reportShown = false;
};

} // namespace ql::ui
