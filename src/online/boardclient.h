#pragma once
// The information board's conversations with the gateway: the list (pinned posts, then the
// newest ordinary ones), a post read with its view counted, a post with its checks and insert,
// and its copy on the maker's site. Each call blocks its caller. The rules of what is sent and
// how answers read are the engine's (gateway/board.h); this is their order on the wire.

#include "net/remotegateway.h"

#include "gateway/board.h"
#include "text/datetime.h"

#include <optional>
#include <string>
#include <vector>

namespace ql::online {

// What a post came to: a check's refusal (its message, GBK), or the gateway's answer to the
// insert (1: published).
struct PostOutcome {
    std::optional<std::string> refusal;
    long long answer = 0;
    bool published() const { return !refusal && answer == 1; }
};

class BoardClient {
public:
    // `site` is the secondary gateway of the site copy; `defaultWebAddress` stands in for a post
    // without one.
    BoardClient(net::RemoteGateway primary, net::RemoteGateway site, std::string defaultWebAddress);

    // loadBoardList: the rows as read (a list that failed reads as none); the first failure.
    net::Reply<std::vector<engine::gateway::BoardRow>> list() const;
    // readBoardPost of a listed row, counting the view when the post's count is above what the
    // row shows. No post when it cannot be read; the first failure on the way.
    net::Reply<std::optional<engine::gateway::BoardPost>> read(const engine::gateway::BoardRow &shown) const;
    // publishBoardPost against the listed `rows`: the checks (the block list is skipped when it
    // cannot be read), then the insert stamped `now`.
    net::Reply<PostOutcome> post(const std::vector<engine::gateway::BoardRow> &rows,
        const engine::gateway::PostDraft &draft, const std::string &identity, const engine::text::DateTime &now) const;
    // copyPostToSite: the secondary gateway's answer (1: copied).
    net::Reply<long long> copyToSite(const engine::gateway::PostDraft &draft, const engine::text::DateTime &now) const;

private:
    net::RemoteGateway m_primary;
    net::RemoteGateway m_site;
    std::string m_defaultWebAddress;
};

} // namespace ql::online
