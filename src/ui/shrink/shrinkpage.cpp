/*
 * Builds the number-shrink page: a left column with three rows of ten digit boxes and the
 * controls, and a fixed-width hot/cold table on the right with one row per digit and one column
 * per position. Clicking a digit box edits the hidden allowed-digits label of its row through
 * toggleDigit. generate() reads those three labels, the mode and the recent count, and emits
 * numbersReady with the result of shrinkNumbers. The "can count" label follows the draw model's
 * inserts, non-empty resets and every showing of the page.
 */
#include "ui/shrink/shrinkpage.h"

#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include "analysis/hotcold.h"
#include "analysis/shrink.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ql::ui {

namespace analysis = engine::analysis;

namespace {

// The rows 百位, 十位, 个位: caption, the number in the name of the "1" box (the names count
// down to the "0" box) and the hidden label of the allowed digits.
struct DigitRow {
    const char16_t *caption;
    // The box for digit "1" takes this number and each following box takes one less; for example,
    // the 百位 boxes run from 选择框42 ("1") down to 选择框33 ("0").
    int firstBox;
    const char16_t *label;
};
constexpr DigitRow kRows[] = {
    {u"百位：", 42, u"标签A"},
    {u"十位：", 32, u"标签B"},
    {u"个位：", 12, u"标签C"},
};
// The order 1..9 then 0 matches the order of the boxes on screen; index i gives both the digit and
// the box name firstBox - i.
constexpr char kDigits[] = "1234567890";

const QString kPositionHeaders[]
    = {QStringLiteral("万"), QStringLiteral("千"), QStringLiteral("百"), QStringLiteral("十"), QStringLiteral("个")};

// A cell's background between cold (blue) and hot (red); the expected count stays white.
QColor heatColour(double heat)
{
    // heatColour: a negative heat blends toward cold and a positive one toward hot, by |heat|. For
    // example, heat 0.5 gives (255, 202, 197), heat 0 gives white, and ±1 gives the end colour
    // itself.
    const QColor cold(150, 190, 255);
    const QColor hot(255, 150, 140);
    const QColor &end = heat < 0 ? cold : hot;
    const double t = heat < 0 ? -heat : heat;
    // The static_cast truncates the blended value toward zero, so 202.5 becomes 202.
    auto mix = [t](int white, int to) { return static_cast<int>(white + (to - white) * t); };
    return QColor(mix(255, end.red()), mix(255, end.green()), mix(255, end.blue()));
}

} // namespace

ShrinkPage::ShrinkPage(const engine::draws::DrawTable &draws, QAbstractItemModel *model, QWidget *parent)
    : QWidget(parent)
    , m_draws(draws)
    , m_model(model)
{
    setObjectName(QStringLiteral("号码缩水页"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(buildDigitRows());
    auto *note = new QLabel(
        QStringLiteral("    说明：手工筛选号时，不要的数请点击按下，右图为各号码在近期已开出的次数统计。"));
    note->setWordWrap(true);
    left->addWidget(note);
    left->addWidget(buildControls());
    left->addStretch(1);
    layout->addLayout(left, 1);
    // buildStatistics must run first because the next line adds m_statistics, which is still null
    // before that call.
    buildStatistics();
    layout->addWidget(m_statistics);

    // An emptied table (a load starting) keeps the last count until the new draws are in.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ShrinkPage::showCount);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            showCount();
    });
}

QWidget *ShrinkPage::buildDigitRows()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    for (std::size_t r = 0; r < std::size(kRows); ++r) {
        const DigitRow &row = kRows[r];
        const int gridRow = static_cast<int>(r);
        grid->addWidget(new QLabel(QString::fromUtf16(row.caption)), gridRow, 0);
        // Every row starts with all digits allowed, taken from kAllDigits, and the label stays
        // hidden because it only stores state.
        QLabel *allowed = named(new QLabel(QString::fromLatin1(analysis::kAllDigits)), QString::fromUtf16(row.label));
        allowed->hide();
        // Column 11 comes after the caption in column 0 and the ten boxes in columns 1..10.
        grid->addWidget(allowed, gridRow, 11);
        // m_allowed[0..2] follows the row order 百, 十, 个, which generate() reads as hundreds, tens
        // and units.
        m_allowed[r] = allowed;
        for (int i = 0; i < 10; ++i) {
            const char digit = kDigits[i];
            auto *check = named(new QCheckBox(QString(QLatin1Char(digit))),
                QStringLiteral("选择框") + QString::number(row.firstBox - i));
            grid->addWidget(check, gridRow, i + 1);
            // `clicked` fires only on user clicks, not on setChecked, so only the user's ticks
            // edit the allowed-digits text.
            connect(check, &QCheckBox::clicked, this, [allowed, digit](bool ticked) {
                std::string text = allowed->text().toStdString();
                analysis::toggleDigit(text, digit, ticked);
                allowed->setText(QString::fromStdString(text));
            });
        }
    }
    return box;
}

QWidget *ShrinkPage::buildControls()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("过滤最近期数：")), 0, 0);
    m_recent = named(new QComboBox, QStringLiteral("过滤数组合框"));
    // The box is editable but typed text is never added to the list; recentCount() parses whatever
    // text is current.
    m_recent->setEditable(true);
    m_recent->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string &choice : analysis::recentChoices())
        m_recent->addItem(fromGbk(choice));
    // With no item selected, the edit text shows the initial text instead of the first choice.
    m_recent->setCurrentIndex(-1);
    m_recent->setEditText(QString::fromLatin1(analysis::kRecentInitialText));
    grid->addWidget(m_recent, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("当前可统计记录：")), 0, 2);
    // "126" is shown until showCount first runs, which happens on the first showing or on a model
    // change.
    m_count = named(new QLabel(QStringLiteral("126")), QStringLiteral("可过滤数标签"));
    grid->addWidget(m_count, 0, 3);

    m_lastThree = named(new QRadioButton(QStringLiteral("后三")), QStringLiteral("缩水后三单选框"));
    // The two radio buttons share a parent and are auto-exclusive, so "后三" is the default mode and
    // "后二" is the only alternative.
    m_lastThree->setChecked(true);
    auto *lastTwo = named(new QRadioButton(QStringLiteral("后二")), QStringLiteral("缩水后二单选框"));
    auto *modes = new QHBoxLayout;
    modes->addWidget(m_lastThree);
    modes->addWidget(lastTwo);
    modes->addStretch(1);
    grid->addLayout(modes, 1, 0, 1, 4);

    auto *refresh = named(new QPushButton(QStringLiteral("刷新冷热统计结果")), QStringLiteral("刷新冷热统计结果按钮"));
    auto *generate = named(new QPushButton(QStringLiteral("生成号码")), QStringLiteral("直选生成号码"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addWidget(generate);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    connect(refresh, &QPushButton::clicked, this, &ShrinkPage::refreshStatistics);
    connect(generate, &QPushButton::clicked, this, &ShrinkPage::generate);
    return box;
}

void ShrinkPage::buildStatistics()
{
    m_statistics = named(new QTreeWidget, QStringLiteral("出号次数列表框"));
    m_statistics->setRootIsDecorated(false);
    m_statistics->setSelectionMode(QAbstractItemView::NoSelection);
    // One column holds the digit and five hold the positions 万 to 个.
    m_statistics->setColumnCount(6);
    QStringList headers {QStringLiteral("号码")};
    for (const QString &h : kPositionHeaders)
        headers << h;
    m_statistics->setHeaderLabels(headers);
    m_statistics->setColumnWidth(0, 40);
    for (int c = 1; c <= 5; ++c)
        m_statistics->setColumnWidth(c, 30);
    // Without a stretched last section, the fixed width computed below fits the columns exactly.
    m_statistics->header()->setStretchLastSection(false);
    for (int d = 0; d < 10; ++d) {
        // Rows are created for digits 0..9 in order, so topLevelItem(d) is the row for digit d.
        auto *item = new QTreeWidgetItem(m_statistics, {QString::number(d)});
        for (int c = 1; c <= 5; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    // Width = both frames + the column widths (40 + 5×30 = 190) + 4.
    int width = 2 * m_statistics->frameWidth();
    for (int c = 0; c < 6; ++c)
        width += m_statistics->columnWidth(c);
    m_statistics->setFixedWidth(width + 4);
}

void ShrinkPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showCount();
}

void ShrinkPage::showCount()
{
    m_count->setText(QString::number(m_draws.drawCount()));
}

long long ShrinkPage::recentCount() const
{
    // The combo box text is converted to GBK and resolved against the current number of draws.
    return analysis::recentDrawCount(toGbk(m_recent->currentText()), m_draws.drawCount());
}

void ShrinkPage::refreshStatistics()
{
    // The count label is refreshed first so it matches the draws that are counted next.
    showCount();
    const long long n = recentCount();
    const analysis::DigitCounts counts = analysis::hotColdCounts(m_draws, n);
    for (int d = 0; d < 10; ++d) {
        QTreeWidgetItem *item = m_statistics->topLevelItem(d);
        // Position p fills column p + 1, because column 0 holds the digit.
        for (int p = 0; p < analysis::kPositions; ++p) {
            const int count = counts[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)];
            item->setText(p + 1, QString::number(count));
            // The colour comes from how the count compares with `n` draws, through analysis::heat.
            item->setBackground(p + 1, heatColour(analysis::heat(count, n)));
        }
    }
}

void ShrinkPage::generate()
{
    analysis::AllowedDigits allowed;
    // The hidden labels hold exactly the digits still allowed for each position.
    allowed.hundreds = toGbk(m_allowed[0]->text());
    allowed.tens = toGbk(m_allowed[1]->text());
    allowed.units = toGbk(m_allowed[2]->text());
    const auto mode = m_lastThree->isChecked() ? analysis::ShrinkMode::LastThree : analysis::ShrinkMode::LastTwo;
    const auto result = analysis::shrinkNumbers(m_draws, mode, allowed, recentCount());
    // The engine's GBK text and summary are converted before they leave the page.
    emit numbersReady(fromGbk(result.text), fromGbk(result.summary));
}

} // namespace ql::ui
