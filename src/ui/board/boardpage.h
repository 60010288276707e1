#pragma once
// The page "信息发布" of 高级选择夹1: the public board. A list panel with the grid 信息表格, a
// read panel for one post and a publish panel; one shows at a time. Lists, readings, view
// counts, posts and their site copies are the board client's, run on the blocking pool.

#include "online/boardclient.h"
#include "online/gatewayclients.h"

#include "gateway/board.h"
#include "text/datetime.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QThreadPool;

namespace ql::ui {

class SafePlainTextEdit;

class BoardPage : public QWidget {
    Q_OBJECT
public:
    // `identity` gives the computer's identity on the board (it may read the disk).
    BoardPage(const online::GatewayClients &gateway, QThreadPool *pool, engine::text::Clock clock,
        std::function<std::string()> identity, QWidget *parent = nullptr);
    ~BoardPage() override;

    // The page was opened: the list loads unless it already holds posts.
    void opened();
    // loadBoardList: both lists anew.
    void loadList();

private:
    void buildListPanel();
    void buildReadPanel();
    void buildPublishPanel();
    void showPanel(QFrame *panel);
    void fillGrid(const std::vector<engine::gateway::BoardRow> &rows);
    void readPost(int row);
    void publish();
    void copyToSite(const engine::gateway::PostDraft &draft);
    engine::gateway::PostDraft draft() const;
    // A client of its own for each piece of work, cancelled when the page goes.
    online::BoardClient client() const;

    const online::GatewayClients &m_gateway;
    QThreadPool *m_pool;
    engine::text::Clock m_clock;
    std::function<std::string()> m_identity;
    // Raised when the page goes: requests in flight end at once and report nothing. A request
    // reads it after the page may be gone, so every work holds a share of it.
    std::shared_ptr<std::atomic<bool>> m_closing;

    QFrame *m_listPanel = nullptr;
    QFrame *m_readPanel = nullptr;
    QFrame *m_publishPanel = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_refresh = nullptr;
    QLineEdit *m_readTitle = nullptr;
    QLineEdit *m_readTime = nullptr;
    SafePlainTextEdit *m_readContent = nullptr;
    QPushButton *m_webLink = nullptr;
    QPushButton *m_qqLink = nullptr;
    QLineEdit *m_title = nullptr;
    SafePlainTextEdit *m_content = nullptr;
    QLineEdit *m_web = nullptr;
    QLineEdit *m_qq = nullptr;
    QPushButton *m_publish = nullptr;

    std::vector<engine::gateway::BoardRow> m_rows;
    quint64 m_readNumber = 0; // of the latest read: an answer to an earlier one is let go
    QString m_webAddress; // of the post read
    QString m_qqAddress;
};

} // namespace ql::ui
