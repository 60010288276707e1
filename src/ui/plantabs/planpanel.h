#pragma once
// One plan settings panel (tabs "定胆计划", "杀胆计划", "其它计划" of 选择夹2): the kinds'
// radio buttons and the editors of the selected kind's settings. The panel is a view: the
// controller (PlanTabs) loads and saves it through the settings store.

#include <QStringList>
#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ql::ui {

class SafePlainTextEdit;

class PlanPanel : public QWidget {
    Q_OBJECT
public:
    // `tab` is 0, 1 or 2; control names end in tab + 1.
    explicit PlanPanel(int tab, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    const QStringList &kinds() const { return m_kinds; }
    QRadioButton *radio(int i) const { return m_radios[i]; }
    int checkedKindIndex() const;
    QString checkedKind() const;
    void checkKind(int index);

    QComboBox *formula() const { return m_formula; }       // 使用公式N
    QComboBox *startIssue() const { return m_startIssue; } // 计划开始期号N
    QLineEdit *periods() const { return m_periods; }       // 计划期数N
    QLineEdit *codeCount() const { return m_codeCount; }   // 计划码数N
    QComboBox *position() const { return m_position; }     // 计划位置组合框N (tabs 0, 1)
    QCheckBox *positionBox(int i) const { return m_boxes[static_cast<size_t>(i)]; }  // 选择框万..个 (tab 2)
    QLineEdit *signature() const { return m_signature; }
    QLineEdit *leftSymbol() const { return m_left; }
    QLineEdit *rightSymbol() const { return m_right; }
    QLineEdit *hitMark() const { return m_hit; }
    QLineEdit *missMark() const { return m_miss; }
    QLineEdit *runningMark() const { return m_running; }
    SafePlainTextEdit *note() const { return m_note; }
    QPushButton *saveFavouriteButton() const { return m_saveFav; }
    QPushButton *deleteFavouriteButton() const { return m_deleteFav; }
    QPushButton *searchButton() const { return m_search; }

    // The tab-2 position boxes as five flags (万 first).
    std::array<bool, 5> positionFlags() const;
    void setPositionFlags(const std::array<bool, 5> &flags);
    void setPositionBoxesEnabled(bool enabled);

signals:
    void kindClicked(int index);
    // A tab-2 position box was clicked by the user.
    void positionBoxClicked(int index);

private:
    int m_tab;
    QStringList m_kinds;
    QList<QRadioButton *> m_radios;
    QButtonGroup *m_group;
    QComboBox *m_formula;
    QComboBox *m_startIssue;
    QLineEdit *m_periods;
    QLineEdit *m_codeCount;
    QComboBox *m_position = nullptr;
    std::array<QCheckBox *, 5> m_boxes{};
    QLineEdit *m_signature;
    QLineEdit *m_left;
    QLineEdit *m_right;
    QLineEdit *m_hit;
    QLineEdit *m_miss;
    QLineEdit *m_running;
    SafePlainTextEdit *m_note;
    QPushButton *m_saveFav;
    QPushButton *m_deleteFav;
    QPushButton *m_search;
};

// The five position names in the order 万千百十个.
const QStringList &positionNames();

}  // namespace ql::ui
