#pragma once
// The page "号码缩水" of 选择夹2. For now it shows how many draws can be counted (可过滤数标签),
// kept in step with the draw table; the statistics and the shrink join it later.

#include <QWidget>

class QAbstractItemModel;
class QLabel;

namespace ql::ui {

class ShrinkPage : public QWidget {
    Q_OBJECT
public:
    explicit ShrinkPage(QAbstractItemModel *draws, QWidget *parent = nullptr);

private:
    void showCount();

    QAbstractItemModel *m_draws;
    QLabel *m_count;
};

} // namespace ql::ui
