/*
 * Runs the message board as three panels, one shown at a time: the post list, the post being read,
 * and the form for a new post. Each gateway call builds a fresh BoardClient on the UI thread, runs
 * it on the blocking pool through runBlocking, and handles the reply back on the UI thread. Every
 * job also holds the page's shared closing flag, which the destructor sets. Text goes to and comes
 * from the gateway as GBK bytes. A new post is checked locally, sent, then copied to the site.
 */
#include "ui/board/boardpage.h"

#include "ui/common/failurelog.h"
#include "ui/common/messages.h"
#include "ui/common/qtext.h"
#include "ui/common/safetextedit.h"
#include "ui/common/weblinks.h"
#include "ui/common/widgets.h"
#include "ui/common/workers.h"

#include "text/texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ql::ui {

namespace gw = engine::gateway;

namespace {

// A link the user clicks: a flat button that looks like one.
QPushButton *link(const QString &caption, const QString &name)
{
    // A flat, borderless button with blue underlined text and a hand cursor passes for a hyperlink
    // while keeping clicked as its signal.
    auto *button = named(new QPushButton(caption), name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #0000ff; text-decoration: underline; border: none; }"));
    return button;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// The plain text of the content box, line breaks as the board keeps them.
std::string crlf(const QString &text)
{
    // Turns Qt's \n line ends into \r\n before encoding to GBK; "a\nb" reaches the board as
    // "a\r\nb". readPost undoes this when a post is read back.
    return toGbk(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

} // namespace

BoardPage::BoardPage(const online::GatewayClients &gateway, QThreadPool *pool, engine::text::Clock clock,
    std::function<std::string()> identity, QWidget *parent)
    : QWidget(parent)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_clock(std::move(clock))
    , m_identity(std::move(identity))
    , m_closing(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("信息发布页"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildListPanel();
    buildReadPanel();
    buildPublishPanel();
    layout->addWidget(m_listPanel);
    layout->addWidget(m_readPanel);
    layout->addWidget(m_publishPanel);
    showPanel(m_listPanel);
}

BoardPage::~BoardPage()
{
    // Sets the flag given to every client this page made; pool jobs keep it alive through their
    // own copies of the pointer.
    m_closing->store(true);
}

void BoardPage::buildListPanel()
{
    m_listPanel = named(new QFrame, QStringLiteral("信息列表外形框"));
    auto *layout = new QVBoxLayout(m_listPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = named(new QTableWidget, QStringLiteral("信息表格"));
    // Only 发起人, the last column, gets a width of 0, and it is hidden below in any case.
    const struct {
        QString header;
        int width;
    } columns[] = {{QStringLiteral("序号"), 30}, {QStringLiteral("顶"), 26}, {QStringLiteral("标题"), 210},
        {QStringLiteral("浏览数"), 50}, {QStringLiteral("发起人"), 0}};
    constexpr int count = static_cast<int>(std::size(columns));
    m_grid->setColumnCount(count);
    // The row header holds the post's id; like 发起人, the user never sees it.
    m_grid->verticalHeader()->setVisible(false);
    for (int c = 0; c < count; ++c) {
        m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c].header));
        m_grid->setColumnWidth(c, columns[c].width);
    }
    m_grid->setColumnHidden(count - 1, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time, so a click picks a single post.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);

    auto *links = new QHBoxLayout;
    m_refresh = link(QStringLiteral("刷新展示"), QStringLiteral("刷新展示"));
    auto *publish = link(QStringLiteral("发布内容"), QStringLiteral("发布内容"));
    auto *site = link(QStringLiteral("仅显示最新记录，更多点此进入官方网站"), QStringLiteral("官方网站超级链接框"));
    links->addWidget(m_refresh);
    links->addWidget(publish);
    links->addStretch(1);
    links->addWidget(site);
    layout->addLayout(links);

    connect(m_refresh, &QPushButton::clicked, this, &BoardPage::loadList);
    connect(publish, &QPushButton::clicked, this, [this] { showPanel(m_publishPanel); });
    connect(
        site, &QPushButton::clicked, this, [this] { openWebAddress(QString::fromStdString(m_gateway.boardPage())); });
    // Only the row matters. It indexes m_rows directly, because fillGrid fills the grid in m_rows'
    // order.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) { readPost(row); });
}

void BoardPage::buildReadPanel()
{
    m_readPanel = named(new QFrame, QStringLiteral("读记录外形框"));
    auto *layout = new QGridLayout(m_readPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("标题：")), 0, 0);
    m_readTitle = named(new QLineEdit, QStringLiteral("读标题编辑框"));
    m_readTitle->setReadOnly(true);
    layout->addWidget(m_readTitle, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("发布时间：")), 1, 0);
    m_readTime = named(new QLineEdit, QStringLiteral("读时间编辑框"));
    m_readTime->setReadOnly(true);
    layout->addWidget(m_readTime, 1, 1);
    m_readContent = named(new SafePlainTextEdit, QStringLiteral("读内容编辑框"));
    m_readContent->setReadOnly(true);
    layout->addWidget(m_readContent, 2, 0, 1, 2);
    auto *links = new QHBoxLayout;
    m_webLink = link(QStringLiteral("进入网站"), QStringLiteral("URL超级链接框"));
    m_qqLink = link(QStringLiteral("QQ会话"), QStringLiteral("QQ超级链接框"));
    auto *back = link(QStringLiteral("返回列表"), QStringLiteral("返回列表"));
    links->addWidget(m_webLink);
    links->addWidget(m_qqLink);
    links->addStretch(1);
    links->addWidget(back);
    layout->addLayout(links, 3, 0, 1, 2);
    layout->addWidget(
        note(QStringLiteral("注：发布信息为软件用户提交，软件只提供展示空间，不对发内容负责。")), 4, 0, 1, 2);
    // Only the content row grows with the panel.
    layout->setRowStretch(2, 1);

    connect(back, &QPushButton::clicked, this, [this] { showPanel(m_listPanel); });
    connect(m_webLink, &QPushButton::clicked, this, [this] { openWebAddress(m_webAddress); });
    // The messenger's own link, made only of a post's number checked to be digits.
    connect(m_qqLink, &QPushButton::clicked, this, [this] {
        // Empty until a post has been read, and cleared again when another post is opened.
        if (!m_qqAddress.isEmpty())
            openDesktopLink(QUrl(m_qqAddress));
    });
}

void BoardPage::buildPublishPanel()
{
    m_publishPanel = named(new QFrame, QStringLiteral("发布外形框"));
    auto *layout = new QGridLayout(m_publishPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("发布内容标题：")), 0, 0);
    m_title = named(new QLineEdit, QStringLiteral("发布广告标题编辑框"));
    // The title box refuses typing past the gateway's title limit.
    m_title->setMaxLength(static_cast<int>(gw::kMaxTitleCharacters));
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("发布内容[限250个字符]：")), 1, 0, 1, 2);
    m_content = named(new SafePlainTextEdit, QStringLiteral("发布广告内容编辑框"));
    layout->addWidget(m_content, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("相关网站地址：")), 3, 0);
    m_web = named(new QLineEdit, QStringLiteral("发地址编辑框"));
    layout->addWidget(m_web, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Q Q 联系号码：")), 4, 0);
    m_qq = named(new QLineEdit, QStringLiteral("发QQ编辑框"));
    // Only digits can be typed, up to the gateway's digit count; the pattern is [0-9]{0,n} for a
    // limit of n.
    m_qq->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(gw::kMaxQqDigits)), m_qq));
    layout->addWidget(m_qq, 4, 1);
    auto *links = new QHBoxLayout;
    m_publish = link(QStringLiteral("确定发布"), QStringLiteral("确定发布"));
    auto *back = link(QStringLiteral("返回列表"), QStringLiteral("返回列表2"));
    links->addWidget(m_publish);
    links->addStretch(1);
    links->addWidget(back);
    layout->addLayout(links, 5, 0, 1, 2);
    layout->addWidget(note(QStringLiteral("注：列表内用户限发一条，信息与青鸾计划网站网站实时同步。")), 6, 0, 1, 2);
    layout->setRowStretch(2, 1);

    // The content box takes at most 250 characters, as its label says.
    connect(m_content, &SafePlainTextEdit::textChanged, this, [this] {
        const QString text = m_content->toPlainText();
        // Text typed or pasted past the limit is cut to its first kMaxContentCharacters
        // characters. setPlainText fires textChanged again, but the shorter text ends the loop
        // there.
        if (text.size() > static_cast<qsizetype>(gw::kMaxContentCharacters)) {
            m_content->setPlainText(text.left(static_cast<qsizetype>(gw::kMaxContentCharacters)));
            // setPlainText leaves the cursor at the start, so it is moved to the end for typing to
            // continue there.
            m_content->moveCursor(QTextCursor::End);
        }
    });
    connect(m_publish, &QPushButton::clicked, this, &BoardPage::publish);
    connect(back, &QPushButton::clicked, this, [this] { showPanel(m_listPanel); });
}

void BoardPage::showPanel(QFrame *panel)
{
    // Only the given panel stays visible.
    for (QFrame *p : {m_listPanel, m_readPanel, m_publishPanel})
        p->setVisible(p == panel);
}

void BoardPage::opened()
{
    // The first opening loads the list; later openings keep what is shown until 刷新展示. A list left
    // empty by a failed load is loaded again on the next opening.
    if (m_rows.empty())
        loadList();
}

online::BoardClient BoardPage::client() const
{
    // A fresh client for each job, made from both gateway clients bound to this page's closing
    // flag, plus the board page address.
    return {m_gateway.primary(m_closing.get()), m_gateway.secondary(m_closing.get()), m_gateway.boardPage()};
}

void BoardPage::loadList()
{
    // Both stay disabled while the load runs, so a second load cannot start and a row about to be
    // replaced cannot be clicked.
    m_refresh->setEnabled(false);
    m_grid->setEnabled(false);
    runBlocking(
        m_pool, this, [client = client(), closing = m_closing] { return client.list(); },
        [this](const net::Reply<std::vector<gw::BoardRow>> &rows) {
            logFailure("board list", rows.failure);
            // An empty list says why behind it, as long as it shows.
            m_grid->setToolTip(failureReasons("board list", rows.failure));
            // A reply that carries a failure still replaces the grid with whatever rows came back,
            // possibly none.
            fillGrid(rows.value);
            m_refresh->setEnabled(true);
            m_grid->setEnabled(true);
            showPanel(m_listPanel);
        },
        [this](const QString &what) {
            // Reached when the job itself failed rather than returning; the rows shown before stay
            // in the grid.
            const net::Failure failure {net::FailureKind::NotRead, what.toStdString()};
            logFailure("board list", failure);
            m_grid->setToolTip(failureReason("board list", failure));
            m_refresh->setEnabled(true);
            m_grid->setEnabled(true);
        });
}

void BoardPage::fillGrid(const std::vector<gw::BoardRow> &rows)
{
    // m_rows keeps the rows in grid order; reading indexes it, and publishing checks drafts
    // against it.
    m_rows = rows;
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const gw::BoardRow &row = rows[static_cast<std::size_t>(r)];
        // The post id rides in the hidden row header.
        m_grid->setVerticalHeaderItem(r, new QTableWidgetItem(fromGbk(row.id)));
        const QString cells[] = {QString::number(row.number), fromGbk(gw::rowMark(row)), fromGbk(row.title),
            fromGbk(row.views), fromGbk(row.poster)};
        // Five cells per row, in column order; the fifth, hidden, holds the poster.
        for (int c = 0; c < 5; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        // Pinned posts stand out: the mark in red, the title in blue.
        if (row.pinned) {
            m_grid->item(r, 1)->setForeground(QColor(255, 0, 0));
            m_grid->item(r, 2)->setForeground(QColor(0, 0, 255));
        }
    }
}

void BoardPage::readPost(int row)
{
    // A row outside m_rows is ignored.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // Nothing of the post read before stays: its links would lead to it.
    const quint64 number = ++m_readNumber;
    m_readTitle->clear();
    m_readTime->clear();
    m_readContent->setPlainText(QStringLiteral("正在读取…"));
    m_webAddress.clear();
    m_qqAddress.clear();
    m_webLink->setEnabled(false);
    m_qqLink->setEnabled(false);
    showPanel(m_readPanel);
    // Only a gateway that did not answer is said to be the network's fault; the reason follows.
    auto failed = [this](const net::Failure &failure) {
        const QString text = failure.kind == net::FailureKind::Unreachable
            ? QStringLiteral("这条信息没有读到（网络或服务器没有应答），请返回列表后再试。")
            : QStringLiteral("这条信息没有读到，请返回列表后再试。");
        m_readContent->setPlainText(text + QStringLiteral("\n\n") + failureReason("board post", failure));
    };
    runBlocking(
        m_pool, this,
        [client = client(), closing = m_closing, shown = m_rows[static_cast<std::size_t>(row)]] {
            return client.read(shown);
        },
        [this, number, failed](const net::Reply<std::optional<gw::BoardPost>> &read) {
            // Failures are logged even for a reply that has been superseded.
            logFailure("board post", read.failure);
            if (number != m_readNumber)
                return;
            if (!read.value) {
                // A reply with neither a post nor a failure is shown as NotRead with a fixed
                // reason.
                failed(read.failure.value_or(net::Failure {net::FailureKind::NotRead, "post not read"}));
                return;
            }
            const gw::BoardPost &post = *read.value;
            m_readTitle->setText(fromGbk(post.title));
            // The board's \r\n line ends become \n for the text box, the reverse of crlf.
            m_readContent->setPlainText(fromGbk(post.content).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            m_readTime->setText(fromGbk(post.time));
            m_webAddress = fromGbk(post.webAddress);
            // Read as UTF-8 rather than GBK; it holds only the link built from digits.
            m_qqAddress = QString::fromStdString(post.qqLink);
            m_webLink->setEnabled(true);
            m_qqLink->setEnabled(true);
        },
        [this, number, failed](const QString &what) {
            const net::Failure failure {net::FailureKind::NotRead, what.toStdString()};
            logFailure("board post", failure);
            if (number == m_readNumber)
                failed(failure);
        });
}

gw::PostDraft BoardPage::draft() const
{
    return {toGbk(m_title->text()), crlf(m_content->toPlainText()), toGbk(m_web->text()), toGbk(m_qq->text())};
}

void BoardPage::publish()
{
    // The first checks need nothing from the network; the rest run beside it.
    const gw::PostDraft post = draft();
    // Checks the draft against the rows now shown without touching the network. On a refusal, the
    // message is shown and nothing is sent.
    if (auto refusal = gw::draftRefusal(m_rows, post)) {
        Messages::show(this, fromGbk(*refusal));
        return;
    }
    // Disabled until a reply or a job failure comes back, so one click sends one post.
    m_publish->setEnabled(false);
    runBlocking(
        m_pool, this,
        [client = client(), closing = m_closing, rows = m_rows, post, identity = m_identity, now = m_clock()] {
            return client.post(rows, post, identity(), now);
        },
        [this, post](const net::Reply<online::PostOutcome> &out) {
            m_publish->setEnabled(true);
            logFailure("board post", out.failure);
            // A refusal in the outcome is shown alone, with no failure details, and is checked
            // before whether the post was published.
            if (out.value.refusal) {
                Messages::show(this, fromGbk(*out.value.refusal));
                return;
            }
            if (!out.value.published()) {
                Messages::showWithDetails(
                    this, fromGbk(gw::boardmessages::insertFailed()), failureReasons("board post", out.failure));
                return;
            }
            // On success the list reloads, the message is shown, then the copy to the site starts.
            // The draft was captured by value, so edits to the form after sending do not reach the
            // copy.
            loadList();
            Messages::showTitled(
                this, fromGbk(gw::boardmessages::publishedTitle()), fromGbk(gw::boardmessages::published()));
            copyToSite(post);
        },
        [this](const QString &what) {
            m_publish->setEnabled(true);
            const net::Failure failure {net::FailureKind::NotRead, what.toStdString()};
            logFailure("board post", failure);
            Messages::showWithDetails(
                this, fromGbk(gw::boardmessages::insertFailed()), failureReason("board post", failure));
        });
}

void BoardPage::copyToSite(const gw::PostDraft &post)
{
    runBlocking(
        m_pool, this,
        [client = client(), closing = m_closing, post, now = m_clock()] { return client.copyToSite(post, now); },
        [this](const net::Reply<long long> &answer) {
            logFailure("site copy", answer.failure);
            // Only an answer of 1 counts as copied; any other value, including one from a failed
            // request, is shown in the message.
            if (answer.value != 1)
                Messages::showTitledWithDetails(this, fromGbk(gw::boardmessages::siteCopyFailedTitle()),
                    fromGbk(gw::boardmessages::siteCopyFailed(answer.value)),
                    failureReasons("site copy", answer.failure));
        },
        [](const QString &what) {
            // A copy whose job failed is only logged; no message is shown.
            logFailure("site copy", net::Failure {net::FailureKind::NotRead, what.toStdString()});
        });
}

} // namespace ql::ui
