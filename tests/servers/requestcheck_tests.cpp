// The servers' check of a request head, without sockets: every shape that could let a proxy in
// front and the daemon here end a request in two places, beside the heads that must still pass.
// Some of these (lengths that are no length) the daemon refuses before the check runs; the
// check refuses them as well, so that a daemon that takes them never frames a body by them.

#include "common/requestcheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using ql::servers::HeadField;
using ql::servers::headRefusal;
using ql::servers::kMaxTargetBytes;

TEST(RequestCheck, RefusesHeadsTwoReadersCouldFrameTwoWays)
{
    const struct {
        const char *what;
        std::string target;
        std::vector<HeadField> fields;
        std::optional<int> status; // none: let through
    } cases[] = {
        {"a plain GET", "/a?b=1", {{"Host", "a"}}, std::nullopt},
        {"one length", "/", {{"Host", "a"}, {"Content-Length", "5"}}, std::nullopt},
        {"a list of equal lengths", "/", {{"Content-Length", "5, 5"}}, std::nullopt},
        {"two equal lengths", "/", {{"Content-Length", "0"}, {"content-length", "0"}}, std::nullopt},
        {"a lone chunked", "/", {{"Transfer-Encoding", "Chunked"}}, std::nullopt},
        // Only digits say how long: the size itself is the body limit's business (413).
        {"a length past 64 bits", "/", {{"Content-Length", "99999999999999999999999"}}, std::nullopt},
        {"a list of two lengths", "/", {{"Content-Length", "0, 5"}}, 400},
        {"a negative length", "/", {{"Content-Length", "-1"}}, 400},
        {"a signed length", "/", {{"Content-Length", "+5"}}, 400},
        {"a hexadecimal length", "/", {{"Content-Length", "0x5"}}, 400},
        {"a length with a blank inside", "/", {{"Content-Length", "1 0"}}, 400},
        {"an empty length", "/", {{"Content-Length", ""}}, 400},
        {"two different lengths", "/", {{"Content-Length", "0"}, {"Content-Length", "40"}}, 400},
        {"a length and chunked", "/", {{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}}, 400},
        {"a blank before the colon", "/", {{"Content-Length ", "40"}}, 400},
        {"a tab before the colon", "/", {{"Content-Length\t", "40"}}, 400},
        {"a folded coding", "/", {{"Transfer-Encoding", "", true}}, 400},
        {"a folded length", "/", {{"Content-Length", "3", true}}, 400},
        {"two Hosts", "/", {{"Host", "a"}, {"host", "b"}}, 400},
        {"a coding after chunked", "/", {{"Transfer-Encoding", "chunked, identity"}}, 501},
        {"a coding before chunked", "/", {{"Transfer-Encoding", "gzip, chunked"}}, 501},
        {"chunked twice", "/", {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}}, 501},
        {"identity alone", "/", {{"Transfer-Encoding", "identity"}}, 501},
        {"a NUL in the path", "/a%00b", {}, 400},
        {"a NUL in the query only", "/a?b=%00", {}, std::nullopt},
        {"a target at the limit", "/" + std::string(kMaxTargetBytes - 1, 'a'), {}, std::nullopt},
        {"a target past the limit", "/" + std::string(kMaxTargetBytes, 'a'), {}, 414},
    };
    for (const auto &c : cases) {
        const auto refused = headRefusal(c.target, c.fields);
        EXPECT_EQ(refused ? std::optional<int>(refused->status) : std::nullopt, c.status)
            << c.what << (refused ? ": " + refused->why : std::string());
        if (refused) {
            EXPECT_FALSE(refused->why.empty()) << c.what;
        }
    }
}
