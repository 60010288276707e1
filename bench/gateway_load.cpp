// A load client for qingluan-gateway: each connection asks for a token and then sends a query
// with it, over and over on one keep-alive connection, as the program does for every request.
// Prints pairs per second, errors and the latency of a pair. Loopback only. With --port2, the
// connections alternate between two gateway processes on one database, as a proxy in front of
// them would spread them.
//
//   gateway_load --port P [--port2 Q] [--connections 16] [--seconds 30] [--sql TEXT] [--kind B|D]

#include "loadclient.h"

#include "gateway/protocol.h"
#include "text/gbk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace proto = ql::engine::gateway;
using Clock = std::chrono::steady_clock;
using loadclient::Connection;
using loadclient::percentile;

struct Options : loadclient::CommonOptions {
    std::string sql = "select * from 配置 where 版本='AD'";
    proto::RequestKind kind = proto::RequestKind::Query;
    int port2 = 0;
};

Options parse(int argc, char **argv)
{
    Options o;
    loadclient::parseOptions(argc, argv,
        "gateway_load --port P [--port2 Q] [--connections 16] [--seconds 30] [--sql TEXT] [--kind B|D]", o,
        [&o](const std::string &name, const std::string &value) {
            if (name == "--port2")
                o.port2 = std::atoi(value.c_str());
            else if (name == "--sql")
                o.sql = value;
            else if (name == "--kind" && (value == "B" || value == "D"))
                o.kind = value == "B" ? proto::RequestKind::Query : proto::RequestKind::ScrambledQuery;
            else
                return false;
            return true;
        });
    return o;
}

struct Tally {
    long long pairs = 0;
    long long errors = 0;
    std::vector<double> micros;
};

void drive(const Options &o, int port, Clock::time_point end, Tally &tally)
{
    const std::string sqlGbk = ql::engine::text::gbk(o.sql);
    const std::string tokenRequest = "GET /SSC/REved2.asp?a=5 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    auto connection = std::make_unique<Connection>(port);
    std::string body;
    while (Clock::now() < end) {
        if (!connection->ok()) {
            ++tally.errors;
            connection = std::make_unique<Connection>(port);
            continue;
        }
        const auto start = Clock::now();
        // The server ends a keep-alive connection after so many answers: go on on a new one.
        bool closing = false;
        bool good = connection->exchange(tokenRequest, body, &closing);
        if (good && closing)
            connection = std::make_unique<Connection>(port);
        if (good) {
            const std::string post = proto::requestBody(o.kind, proto::kPrimaryDatabase, sqlGbk, body, "2",
                proto::kDefaultRequestKey, 100 + static_cast<int>(tally.pairs % 300));
            const std::string request = "POST /SSC/REved2.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + std::to_string(post.size()) + "\r\n\r\n" + post;
            good = connection->exchange(request, body, &closing);
            if (good) {
                const auto answer = o.kind == proto::RequestKind::Query
                    ? proto::readQueryAnswer(body)
                    : proto::readScrambledAnswer(body, proto::kDefaultResponseKey);
                good = answer.result >= 1;
            }
        }
        if (!good) {
            ++tally.errors;
            connection = std::make_unique<Connection>(port);
            continue;
        }
        if (closing)
            connection = std::make_unique<Connection>(port);
        ++tally.pairs;
        tally.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    std::vector<Tally> tallies(static_cast<std::size_t>(o.connections));
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(o.seconds);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < tallies.size(); ++i)
        threads.emplace_back(
            drive, std::cref(o), o.port2 > 0 && i % 2 == 1 ? o.port2 : o.port, end, std::ref(tallies[i]));
    for (auto &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    Tally all;
    for (auto &t : tallies) {
        all.pairs += t.pairs;
        all.errors += t.errors;
        all.micros.insert(all.micros.end(), t.micros.begin(), t.micros.end());
    }
    std::printf("connections %d  seconds %.1f  pairs %lld  pairs/s %.0f  errors %lld\n", o.connections, seconds,
        all.pairs, static_cast<double>(all.pairs) / seconds, all.errors);
    std::printf("pair latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(all.micros, 0.5) / 1000,
        percentile(all.micros, 0.9) / 1000, percentile(all.micros, 0.99) / 1000, percentile(all.micros, 1.0) / 1000);
    return all.errors == 0 ? 0 : 1;
}
