#pragma once
// The page "开奖记录" of 高级选择夹1: the draw grid 表格 over the draw table, and the label
// 标签58 that stands in its place while a full load runs, the notice of a load that brought
// no draws, and the line of a load that fell short.

#include <QWidget>

class QLabel;
class QTableView;

namespace ql::ui {

class DrawGridModel;

class DrawRecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit DrawRecordsPage(DrawGridModel *model, QWidget *parent = nullptr);

    // A full load runs: the label replaces the grid.
    void showLoading();
    void showLoadingIssue(const QString &issue);
    void showGrid();
    // No draws could be had: the notice stands above the empty grid until draws come.
    void showNoDrawsNotice(const QString &notice);
    // What the last load fell short of (empty: nothing), above the grid until the next load
    // ends; `details`, the reasons, are its tool tip and the no-draws notice's.
    void showLoadProblem(const QString &notice, const QString &details);

private:
    QLabel *m_loading;
    QLabel *m_noDraws;
    QLabel *m_problem;
    QTableView *m_grid;
};

} // namespace ql::ui
