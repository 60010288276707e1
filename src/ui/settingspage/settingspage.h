#pragma once
// The page "软件设定" of 选择夹2: the re-import count, the clock adjustment, the draw line for
// the watcher and the new-draw popup switch. A view: it says what the user asks for and
// shows what the feed reports.

#include "config/programconfig.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ql::ui {

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    QString recordCount() const; // 读入开奖期数编辑框
    QString adjustment() const; // 编辑框2
    bool useLine2() const; // 使用备用线路检测最新开奖
    bool popupWanted() const; // not 不显示开奖提示小窗口

    // 标签61, with why the last check got no answer as its tool tip (empty: none).
    void setLineText(const QString &text, const QString &reason = QString());

    // What the page keeps across runs; restore() says the changes as the user's would be.
    engine::config::UiSettings settings() const;
    void restore(const engine::config::UiSettings &settings);

signals:
    void reimportClicked();
    void applyAdjustmentClicked();
    void testLineClicked();
    void adjustmentChanged(const QString &text);
    void useLine2Toggled(bool line2);
    // Any of the kept values changed.
    void settingsChanged();

private:
    QLineEdit *m_recordCount;
    QLineEdit *m_adjustment;
    QCheckBox *m_line2;
    QLabel *m_lineLabel;
    QCheckBox *m_noPopup;
};

} // namespace ql::ui
