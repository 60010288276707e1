/*
 * Holds pointers to the controls of the formula-search page and hands each out through a const
 * accessor, so the code that runs the search reads and drives these widgets directly. The five
 * position check boxes can also be read and set together as an array of flags, and enabled or
 * disabled as a group.
 */
#pragma once
// The page "找公式" of 选择夹3: the formula search's settings, its start/stop button and the
// results list 搜索列表框.

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ql::ui {

class SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget *parent = nullptr);

    QComboBox *kind() const { return m_kind; }             // 找公式类组合框
    QFrame *positionFrame1() const { return m_frame1; }    // 找公式位外形框1
    QComboBox *position() const { return m_position; }     // 找位置组合框
    QFrame *positionFrame2() const { return m_frame2; }    // 找公式位外形框2
    // `i` must lie in 0..4, the range of m_boxes; the cast to size_t means a negative `i` becomes
    // a huge index rather than failing here.
    QCheckBox *positionBox(int i) const { return m_boxes[static_cast<size_t>(i)]; }  // 选择框万1..个1
    QComboBox *startIssue() const { return m_startIssue; } // 找公式期号组合框
    QLineEdit *periods() const { return m_periods; }       // 找期数编辑框
    QLineEdit *codeCount() const { return m_codeCount; }   // 找码数编辑框
    QLineEdit *limit() const { return m_limit; }           // 准确框
    QLineEdit *wanted() const { return m_wanted; }         // 搜索数编辑框
    QLabel *progress() const { return m_progress; }        // 进度标签
    QLineEdit *chosen() const { return m_chosen; }         // 选择公式编辑框
    QPushButton *toggle() const { return m_toggle; }       // 开始搜索
    QPushButton *useFormula() const { return m_use; }      // 使用当前公式按钮
    QLabel *testing() const { return m_testing; }          // 测试公式标签
    QTreeWidget *results() const { return m_results; }     // 搜索列表框

    // Flag `i` belongs to positionBox(i), so the array follows the same 0..4 order as the boxes.
    std::array<bool, 5> positionFlags() const;
    void setPositionFlags(const std::array<bool, 5> &flags);
    void setPositionBoxesEnabled(bool enabled);

private:
    QComboBox *m_kind;
    QFrame *m_frame1;
    QComboBox *m_position;
    QFrame *m_frame2;
    // The five pointers start out null through `{}` and hold nothing until the constructor fills
    // them.
    std::array<QCheckBox *, 5> m_boxes{};
    QComboBox *m_startIssue;
    QLineEdit *m_periods;
    QLineEdit *m_codeCount;
    QLineEdit *m_limit;
    QLineEdit *m_wanted;
    QLabel *m_progress;
    QLineEdit *m_chosen;
    QPushButton *m_toggle;
    QPushButton *m_use;
    QLabel *m_testing;
    QTreeWidget *m_results;
};

}  // namespace ql::ui
