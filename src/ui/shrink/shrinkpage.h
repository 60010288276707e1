#pragma once
// The page "号码缩水" of 选择夹2: hot/cold statistics of the recent draws (出号次数列表框) and the
// number shrink. The digits struck out live in the hidden labels 标签A, 标签B and 标签C, one
// per position, as the check boxes change them. The shrink's text goes out by numbersReady();
// the page does not know where it is shown.

#include "draws/drawtable.h"

#include <QWidget>

#include <array>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QRadioButton;
class QTreeWidget;

namespace ql::ui {

class ShrinkPage : public QWidget {
    Q_OBJECT
public:
    // `model` is the draw grid's model, followed for the count of draws.
    ShrinkPage(const engine::draws::DrawTable &draws, QAbstractItemModel *model, QWidget *parent = nullptr);

signals:
    // The text for 直选编辑框 (CRLF line breaks) and its summary line.
    void numbersReady(const QString &text, const QString &summary);

protected:
    // The page coming into view (its tab selected) shows the count of the table as it is now.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDigitRows();
    QWidget *buildControls();
    void buildStatistics();
    void showCount();
    long long recentCount() const;
    void refreshStatistics();
    void generate();

    const engine::draws::DrawTable &m_draws;
    QAbstractItemModel *m_model;
    QLabel *m_count = nullptr;
    std::array<QLabel *, 3> m_allowed {}; // 百位, 十位, 个位
    QComboBox *m_recent = nullptr;
    QRadioButton *m_lastThree = nullptr;
    QTreeWidget *m_statistics = nullptr;
};

} // namespace ql::ui
