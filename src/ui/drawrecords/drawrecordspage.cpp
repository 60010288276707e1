/*
 * Builds the draw-records page around one DrawGridModel and switches which of its parts shows: the
 * loading label in the grid's place while a load runs, a notice when no draws came, and a red line
 * for what the last load fell short of. The notice hides itself once the model holds rows again,
 * whatever brought them.
 */
#include "ui/drawrecords/drawrecordspage.h"

#include "ui/common/widgets.h"
#include "ui/drawrecords/drawgridmodel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ql::ui {

namespace {

// %1 is the issue being read; until one is known it is filled with ---.
const QString kLoadingText = QStringLiteral("青鸾计划通正在读入开奖记录中  [ %1 ]");

} // namespace

DrawRecordsPage::DrawRecordsPage(DrawGridModel *model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("开奖记录页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_loading = named(new QLabel(kLoadingText.arg(QStringLiteral("---"))), QStringLiteral("标签58"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setVisible(false);
    layout->addWidget(m_loading);
    m_noDraws = named(new QLabel, QStringLiteral("无开奖记录说明"));
    m_noDraws->setWordWrap(true);
    m_noDraws->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_noDraws->setVisible(false);
    layout->addWidget(m_noDraws);
    m_problem = named(new QLabel, QStringLiteral("导入说明标签"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    m_problem->setVisible(false);
    layout->addWidget(m_problem);
    m_grid = named(new QTableView, QStringLiteral("表格"));
    layout->addWidget(m_grid, 1);
    // The hidden issue list mirrors the table; both views read the same model.
    auto *hiddenList = named(new QTableView(this), QStringLiteral("任务列表框"));
    // A child of the page but outside the layout, so it takes no room and stays hidden.
    hiddenList->setVisible(false);
    hiddenList->setModel(model);

    m_grid->setModel(model);
    // Draws from anywhere (a later load, a new draw) make the notice old news.
    auto dropNotice = [this, model] {
        // The notice is hidden only when the model now holds rows; a reset to an empty table
        // leaves it up.
        if (model->rowCount() > 0)
            m_noDraws->setVisible(false);
    };
    connect(model, &QAbstractItemModel::modelReset, this, dropNotice);
    connect(model, &QAbstractItemModel::rowsInserted, this, dropNotice);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The widths are the grid's design; a wider font still gets room for a whole issue, a
    // whole result and the two-character texts.
    const QFontMetrics fm(m_grid->font());
    const QString samples[DrawGridModel::ColumnCount]
        = {QStringLiteral("20150101042"), QStringLiteral("88888"), QStringLiteral("单"), QStringLiteral("组六"),
            QStringLiteral("27"), QStringLiteral("9"), QStringLiteral("01234"), QStringLiteral("√")};
    for (int c = 0; c < DrawGridModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, std::max(DrawGridModel::columnWidth(c), fm.horizontalAdvance(samples[c]) + 10));
}

void DrawRecordsPage::showLoading()
{
    // The no-draws notice goes too, since the load now running may bring draws, and the label
    // starts again at ---.
    m_grid->setVisible(false);
    m_noDraws->setVisible(false);
    m_loading->setText(kLoadingText.arg(QStringLiteral("---")));
    m_loading->setVisible(true);
}

void DrawRecordsPage::showLoadingIssue(const QString &issue)
{
    // This changes only the text; the label shows only after showLoading.
    m_loading->setText(kLoadingText.arg(issue));
}

void DrawRecordsPage::showGrid()
{
    m_loading->setVisible(false);
    // The no-draws notice is left as it is.
    m_grid->setVisible(true);
}

void DrawRecordsPage::showLoadProblem(const QString &notice, const QString &details)
{
    m_problem->setText(notice);
    m_problem->setVisible(!notice.isEmpty());
    // Without details, both tool tips are cleared, so earlier reasons never stay behind a newer
    // notice.
    const QString reasons = details.isEmpty() ? QString() : QStringLiteral("原因：\n") + details;
    m_problem->setToolTip(reasons);
    m_noDraws->setToolTip(reasons);
}

void DrawRecordsPage::showNoDrawsNotice(const QString &notice)
{
    m_noDraws->setText(notice);
    m_noDraws->setVisible(true);
}

} // namespace ql::ui
