/*
 * Builds the settings page as four group boxes on a 2×2 grid, giving each control an object name
 * through named() so it can be looked up by that name. Button clicks, adjustment edits and the
 * line-2 toggle are forwarded as the page's own signals, and any change to one of the four kept
 * values also emits settingsChanged. settings() and restore() move those four values to and from
 * engine::config::UiSettings as std::string.
 */
#include "ui/settingspage/settingspage.h"

#include "ui/common/qtext.h"
#include "ui/common/widgets.h"

#include "feed/watcher.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ql::ui {
namespace {

// Builds a word-wrapped explanatory label that carries the given object name.
QLabel *note(const QString &text, const QString &name)
{
    auto *l = named(new QLabel(text), name);
    l->setWordWrap(true);
    return l;
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("软件设定页"));
    auto *layout = new QGridLayout(this);

    auto *records = new QGroupBox(QStringLiteral("开奖记录"));
    auto *rg = new QGridLayout(records);
    rg->addWidget(new QLabel(QStringLiteral("重新导入时时彩开奖期数：")), 0, 0);
    // "361" is shown until restore() replaces it with the saved count.
    m_recordCount = named(new QLineEdit(QStringLiteral("361")), QStringLiteral("读入开奖期数编辑框"));
    m_recordCount->setMaximumWidth(80);
    rg->addWidget(m_recordCount, 0, 1);
    auto *reimport
        = named(new QPushButton(QStringLiteral("开始重新导入开奖记录")), QStringLiteral("开始重新导入开奖记录按钮"));
    rg->addWidget(reimport, 1, 0, 1, 2);
    rg->addWidget(
        note(QStringLiteral("在号码缩水中，导入更多期数可以分析更详细的内容，默认361期。"), QStringLiteral("标签62")),
        2, 0, 1, 2);
    layout->addWidget(records, 0, 0);

    auto *timing = new QGroupBox(QStringLiteral("检测时间"));
    auto *tg = new QGridLayout(timing);
    tg->addWidget(named(new QLabel(QStringLiteral("增减时间（秒）：")), QStringLiteral("标签55")), 0, 0);
    // The adjustment is kept as raw text; nothing on this page checks that it is a number.
    m_adjustment = named(new QLineEdit(QStringLiteral("0")), QStringLiteral("编辑框2"));
    m_adjustment->setMaximumWidth(80);
    tg->addWidget(m_adjustment, 0, 1);
    auto *apply = named(new QPushButton(QStringLiteral("执行调整")), QStringLiteral("按钮7"));
    tg->addWidget(apply, 1, 0, 1, 2);
    tg->addWidget(note(QStringLiteral("    如果电脑时间与网络时间不一致会导致自动检测开奖结果达不到最实时的情况，"
                                      "根据你的电脑时间可以对软件检测时间进行调整。"),
                      QStringLiteral("标签63")),
        2, 0, 1, 2);
    layout->addWidget(timing, 0, 1);

    auto *line = new QGroupBox(QStringLiteral("开奖线路"));
    auto *lg = new QGridLayout(line);
    // The object name differs from the caption, and a lookup by name must use the object name.
    m_line2 = named(new QCheckBox(QStringLiteral("使用线路2检测最新开奖")), QStringLiteral("使用备用线路检测最新开奖"));
    lg->addWidget(m_line2, 0, 0);
    auto *testLine = named(new QPushButton(QStringLiteral("测试开奖")), QStringLiteral("测试线路开奖号按钮"));
    lg->addWidget(testLine, 0, 1);
    // The first text comes from the feed in GBK and is converted by fromGbk; setLineText replaces
    // it later.
    m_lineLabel = named(new QLabel(fromGbk(engine::feed::initialLineText())), QStringLiteral("标签61"));
    lg->addWidget(m_lineLabel, 1, 0, 1, 2);
    lg->addWidget(note(QStringLiteral("如果当前线路开奖慢，可更换。"), QStringLiteral("标签74")), 2, 0, 1, 2);
    layout->addWidget(line, 1, 0);

    auto *popup = new QGroupBox(QStringLiteral("开奖提示"));
    auto *pg = new QVBoxLayout(popup);
    m_noPopup = named(new QCheckBox(QStringLiteral("不显示开奖提示小窗口")), QStringLiteral("不显示开奖提示小窗口"));
    pg->addWidget(m_noPopup);
    pg->addWidget(note(QStringLiteral("有最新开奖后，不在右下角弹出提示小窗口。"), QStringLiteral("标签126")));
    layout->addWidget(popup, 1, 1);
    // The empty third row takes up the spare height, which keeps the group boxes at the top.
    layout->setRowStretch(2, 1);

    connect(reimport, &QPushButton::clicked, this, &SettingsPage::reimportClicked);
    connect(apply, &QPushButton::clicked, this, &SettingsPage::applyAdjustmentClicked);
    connect(testLine, &QPushButton::clicked, this, &SettingsPage::testLineClicked);
    // The adjustment field is connected twice; Qt calls slots in connection order, so each edit
    // emits adjustmentChanged first and then settingsChanged.
    connect(m_adjustment, &QLineEdit::textChanged, this, &SettingsPage::adjustmentChanged);
    connect(m_line2, &QCheckBox::toggled, this, &SettingsPage::useLine2Toggled);
    connect(m_recordCount, &QLineEdit::textChanged, this, &SettingsPage::settingsChanged);
    connect(m_adjustment, &QLineEdit::textChanged, this, &SettingsPage::settingsChanged);
    connect(m_line2, &QCheckBox::toggled, this, &SettingsPage::settingsChanged);
    connect(m_noPopup, &QCheckBox::toggled, this, &SettingsPage::settingsChanged);
}

engine::config::UiSettings SettingsPage::settings() const
{
    // The brace order must match the field order of UiSettings that restore() reads: recordCount,
    // adjustment, line2, noPopup. toStdString gives UTF-8.
    return {m_recordCount->text().toStdString(), m_adjustment->text().toStdString(), m_line2->isChecked(),
        m_noPopup->isChecked()};
}

void SettingsPage::restore(const engine::config::UiSettings &settings)
{
    // setText emits textChanged, so restoring a value reaches the connected signals just as typing
    // it would.
    m_recordCount->setText(QString::fromStdString(settings.recordCount));
    m_adjustment->setText(QString::fromStdString(settings.adjustment));
    // setChecked emits toggled only when the state actually flips, so restoring an unchanged box
    // sends neither useLine2Toggled nor settingsChanged.
    m_line2->setChecked(settings.line2);
    m_noPopup->setChecked(settings.noPopup);
}

QString SettingsPage::recordCount() const
{
    return m_recordCount->text();
}
QString SettingsPage::adjustment() const
{
    return m_adjustment->text();
}
bool SettingsPage::useLine2() const
{
    return m_line2->isChecked();
}
bool SettingsPage::popupWanted() const
{
    // The stored box asks for no popup, so its value is inverted here.
    return !m_noPopup->isChecked();
}

void SettingsPage::setLineText(const QString &text, const QString &reason)
{
    m_lineLabel->setText(text);
    // An empty reason clears the tip; any other reason is shown under a heading line.
    m_lineLabel->setToolTip(reason.isEmpty() ? QString() : QStringLiteral("原因：\n") + reason);
}

} // namespace ql::ui
