#pragma once
// The page "信息发布" of 高级选择夹1: the information grid 信息表格 with its columns. The
// board's posts fill it later.

#include <QWidget>

class QTableWidget;

namespace ql::ui {

class BoardPage : public QWidget {
    Q_OBJECT
public:
    explicit BoardPage(QWidget *parent = nullptr);

private:
    QTableWidget *m_grid;
};

} // namespace ql::ui
