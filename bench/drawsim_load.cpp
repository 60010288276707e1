// A load client for qingluan-drawsim (or any of our servers) on loopback, in three modes:
//   keepalive  N keep-alive connections asking for one path over and over: latency, timeouts;
//   slow       N connections sending their request head a byte every 2 s (from 127.0.0.2-9,
//              reconnecting whenever the server closes one) while one normal client asks on a
//              fresh connection every 100 ms from 127.0.0.1: that client's latency and failures;
//   flood      N connections sending header lines without end (reconnecting when closed),
//              up to --megabytes each;
//   crowd      N connections (2000) from --addresses A loopback addresses (127.0.0.2 on, 100),
//              each half of them idle after one answer (keep-alive) and half with a head that
//              never ends, reopened as soon as the server closes one, while one normal client
//              asks on a fresh connection every 50 ms from 127.0.0.1: its share of answers and
//              latency (goal: at least 99 %, p99 below 100 ms; exit 1 when missed).
//
//   drawsim_load --port P --mode keepalive|slow|flood|crowd [--connections N] [--seconds S]
//                [--path /static/ssc/newlyopenlist.xml] [--megabytes 50] [--addresses 100]

#include "loadclient.h"

#include <poll.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using loadclient::Connection;
using loadclient::percentile;

struct Options : loadclient::CommonOptions {
    std::string mode;
    std::string path = "/static/ssc/newlyopenlist.xml";
    long long megabytes = 50;
    int addresses = 100;
};

Options parse(int argc, char **argv)
{
    Options o;
    o.connections = 64;
    loadclient::parseOptions(argc, argv,
        "drawsim_load --port P --mode keepalive|slow|flood|crowd [--connections N] [--seconds S] [--path P]"
        " [--megabytes M] [--addresses A]",
        o, [&o](const std::string &name, const std::string &value) {
            if (name == "--mode" && (value == "keepalive" || value == "slow" || value == "flood" || value == "crowd"))
                o.mode = value;
            else if (name == "--path")
                o.path = value;
            else if (name == "--addresses")
                o.addresses = std::min(250, std::max(1, std::atoi(value.c_str())));
            else if (name == "--megabytes")
                o.megabytes = std::max(1, std::atoi(value.c_str()));
            else
                return false;
            return true;
        });
    if (o.mode.empty()) {
        std::cerr << argv[0] << ": --mode is needed\n";
        std::exit(2);
    }
    return o;
}

std::string get(const Options &o, bool close)
{
    return "GET " + o.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printLatency(const char *what, std::vector<double> &ms)
{
    std::printf("%s ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", what, percentile(ms, 0.5), percentile(ms, 0.9),
        percentile(ms, 0.99), percentile(ms, 1.0));
}

int keepAlive(const Options &o)
{
    struct Tally {
        long long timeouts = 0, errors = 0;
        std::vector<double> ms;
    };
    std::vector<Tally> tallies(static_cast<std::size_t>(o.connections));
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(o.seconds);
    std::vector<std::thread> threads;
    for (auto &t : tallies)
        threads.emplace_back([&o, end, &tally = t] {
            const std::string request = get(o, false);
            // A client gives up on an answer after 2 s.
            auto connection = std::make_unique<Connection>(o.port, "127.0.0.1", 2000);
            std::string body;
            while (Clock::now() < end) {
                const auto began = Clock::now();
                bool closing = false;
                if (connection->ok() && connection->exchange(request, body, &closing)) {
                    tally.ms.push_back(msSince(began));
                    if (closing)
                        connection = std::make_unique<Connection>(o.port, "127.0.0.1", 2000);
                    continue;
                }
                ++(errno == EAGAIN ? tally.timeouts : tally.errors);
                connection = std::make_unique<Connection>(o.port, "127.0.0.1", 2000);
            }
        });
    for (auto &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Tally all;
    for (auto &t : tallies) {
        all.timeouts += t.timeouts;
        all.errors += t.errors;
        all.ms.insert(all.ms.end(), t.ms.begin(), t.ms.end());
    }
    std::printf("keepalive: connections %d  seconds %.1f  answers %zu  answers/s %.0f  timeouts %lld  errors %lld\n",
        o.connections, seconds, all.ms.size(), static_cast<double>(all.ms.size()) / seconds, all.timeouts, all.errors);
    printLatency("keepalive answer", all.ms);
    return all.timeouts + all.errors == 0 ? 0 : 1;
}

// True once the server has closed the connection.
bool closedByServer(int fd)
{
    pollfd p {fd, POLLIN, 0};
    char buffer[4096];
    while (::poll(&p, 1, 0) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return n == 0 || errno != EAGAIN;
    }
    return false;
}

int slow(const Options &o)
{
    const auto end = Clock::now() + std::chrono::seconds(o.seconds);
    std::atomic<long long> closedByTheServer {0}, refused {0};
    std::thread dawdlers([&] {
        const std::string head = "GET " + o.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        struct Slow {
            std::unique_ptr<Connection> connection;
            std::size_t sent = 0;
        };
        std::vector<Slow> all(static_cast<std::size_t>(o.connections));
        while (Clock::now() < end) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                auto &s = all[i];
                if (s.connection
                    && (closedByServer(s.connection->socket())
                        || ::send(s.connection->socket(), s.sent < head.size() ? &head[s.sent] : "a", 1, MSG_NOSIGNAL)
                            != 1)) {
                    ++closedByTheServer;
                    s.connection.reset();
                }
                if (!s.connection) {
                    s.connection = std::make_unique<Connection>(o.port, "127.0.0." + std::to_string(2 + i % 8));
                    s.sent = 0;
                    if (!s.connection->ok()) {
                        ++refused;
                        s.connection.reset();
                        continue;
                    }
                }
                ++s.sent;
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    });
    // Let the slow ones settle in before the normal client starts.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> ms;
    long long failures = 0;
    std::string body;
    while (Clock::now() < end) {
        const auto began = Clock::now();
        Connection normal(o.port, "127.0.0.1", 5000);
        if (normal.ok() && normal.exchange(get(o, true), body))
            ms.push_back(msSince(began));
        else
            ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    dawdlers.join();
    std::printf("slow: %d slow connections for %ds: closed by the server %lld, refused %lld; normal client: answers "
                "%zu  failures %lld\n",
        o.connections, o.seconds, closedByTheServer.load(), refused.load(), ms.size(), failures);
    printLatency("normal client (connect + answer)", ms);
    return failures == 0 ? 0 : 1;
}

int flood(const Options &o)
{
    const auto end = Clock::now() + std::chrono::seconds(o.seconds);
    const long long most = o.megabytes << 20;
    std::atomic<long long> offered {0}, closed {0};
    std::string lines;
    while (lines.size() < 64 * 1024)
        lines += "X-Flood: 0123456789\r\n";
    std::vector<std::thread> threads;
    for (int i = 0; i < o.connections; ++i)
        threads.emplace_back([&] {
            long long mine = 0;
            while (mine < most && Clock::now() < end) {
                Connection c(o.port, "127.0.0.1", 2000);
                if (!c.ok() || !c.sendAll("GET " + o.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n")) {
                    ++closed;
                    continue;
                }
                while (mine < most && Clock::now() < end && c.sendAll(lines)) {
                    mine += static_cast<long long>(lines.size());
                    offered += static_cast<long long>(lines.size());
                }
                ++closed;
            }
        });
    for (auto &t : threads)
        t.join();
    std::printf("flood: %d connections sent %.1f MB of header lines; the server closed %lld connections\n",
        o.connections, static_cast<double>(offered.load()) / (1 << 20), closed.load());
    return 0;
}

int crowd(const Options &o)
{
    // Room for the crowd's sockets.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const auto end = Clock::now() + std::chrono::seconds(o.seconds);
    std::atomic<long long> opened {0}, closedByTheServer {0}, failedToOpen {0};
    std::atomic<int> held {0};
    std::thread crowding([&] {
        const std::string request = get(o, false);
        const std::string endless = "GET " + o.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Wait: ";
        std::vector<std::unique_ptr<Connection>> all(static_cast<std::size_t>(o.connections));
        while (Clock::now() < end) {
            int open = 0;
            for (std::size_t i = 0; i < all.size() && Clock::now() < end; ++i) {
                auto &c = all[i];
                if (c && closedByServer(c->socket())) {
                    ++closedByTheServer;
                    c.reset();
                }
                if (!c) {
                    c = std::make_unique<Connection>(
                        o.port, "127.0.0." + std::to_string(2 + i % static_cast<std::size_t>(o.addresses)), 200);
                    if (!c->ok() || !c->sendAll(i % 2 == 0 ? request : endless)) {
                        ++failedToOpen;
                        c.reset();
                        continue;
                    }
                    ++opened;
                }
                ++open;
            }
            held = open;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Let the crowd fill the server before the normal client starts.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::vector<double> ms;
    long long failures = 0;
    int heldLeast = o.connections;
    std::string body;
    while (Clock::now() < end) {
        heldLeast = std::min(heldLeast, held.load());
        const auto began = Clock::now();
        Connection normal(o.port, "127.0.0.1", 2000);
        if (normal.ok() && normal.exchange(get(o, true), body))
            ms.push_back(msSince(began));
        else
            ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    crowding.join();
    const double asked = static_cast<double>(ms.size()) + static_cast<double>(failures);
    const double share = asked > 0 ? 100.0 * static_cast<double>(ms.size()) / asked : 0;
    std::vector<double> sorted = ms;
    const double p99 = percentile(sorted, 0.99);
    std::printf("crowd: %d connections from %d addresses for %ds (held at least %d while measured): opened %lld, "
                "closed by the server %lld, not opened %lld; normal client: answers %zu  failures %lld  (%.1f%%)\n",
        o.connections, o.addresses, o.seconds, heldLeast, opened.load(), closedByTheServer.load(), failedToOpen.load(),
        ms.size(), failures, share);
    printLatency("normal client (connect + answer)", ms);
    return share >= 99.0 && p99 < 100.0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const Options o = parse(argc, argv);
    if (o.mode == "keepalive")
        return keepAlive(o);
    if (o.mode == "slow")
        return slow(o);
    if (o.mode == "crowd")
        return crowd(o);
    return flood(o);
}
