#pragma once
// The page "软件设定" of 选择夹2: the re-import count, the clock adjustment, the draw line
// for the watcher and the new-draw popup switch.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ql::ui {

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    QLineEdit *recordCount() const { return m_recordCount; }        // 读入开奖期数编辑框
    QPushButton *reimportButton() const { return m_reimport; }      // 开始重新导入开奖记录按钮
    QLineEdit *adjustment() const { return m_adjustment; }          // 编辑框2
    QPushButton *applyAdjustmentButton() const { return m_apply; }  // 按钮7
    QCheckBox *useLine2() const { return m_line2; }                 // 使用备用线路检测最新开奖
    QLabel *lineLabel() const { return m_lineLabel; }               // 标签61
    QPushButton *testLineButton() const { return m_testLine; }      // 测试线路开奖号按钮
    QCheckBox *noPopup() const { return m_noPopup; }                // 不显示开奖提示小窗口

private:
    QLineEdit *m_recordCount;
    QPushButton *m_reimport;
    QLineEdit *m_adjustment;
    QPushButton *m_apply;
    QCheckBox *m_line2;
    QLabel *m_lineLabel;
    QPushButton *m_testLine;
    QCheckBox *m_noPopup;
};

}  // namespace ql::ui
