// qingluan-drawsim: a stand-in for the public draw sources, serving real draw histories in the
// formats the program's feed reads. See the usage text below.

#include "drawsim.h"

#include "common/commandline.h"
#include "common/httpserver.h"
#include "common/programfile.h"
#include "common/stopsignals.h"

#include "draws/drawfile.h"
#include "feed/sources.h"
#include "files/installeddata.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ql;
using drawsim::Mode;
using engine::draws::LotteryKind;

// usageText puts the path list between this text and kUsageModes.
const char *const kUsage =
    R"(usage: qingluan-drawsim [--listen HOST:PORT] [--cq FILE] [--jx FILE] [--mode fixed|live]
                        [--now YYYYMMDDhhmmss] [--speed N]

A stand-in for the public draw sources: serves draw histories in exactly the formats the
program's feed reads, every source from one port, bodies in GBK.

  --listen HOST:PORT  address to listen on (default 127.0.0.1:18631). Port 0 picks a free
                      port; the first line on stdout is "listening on http://HOST:PORT".
  --cq FILE           Chongqing history: a draw file, one "ISSUE RESULT" per line, oldest first
  --jx FILE           Jiangxi history, same format (a lottery without a file publishes nothing).
                      Without --cq and --jx, both from the real histories installed with the
                      program.
  --mode fixed|live   default fixed
  --now T             live mode: start the server's clock at local time T (14 digits) instead
                      of the machine's clock; it runs on in real time from there
  --speed N           live mode: the clock runs N times as fast (1 to 3600, default 1), for
                      replaying a day in minutes (bench/feed_soak)
  --version           prints the version

Paths, as the program asks for them:
)";

const char *const kUsageModes = R"(Any other path gives 404.

Modes:
  fixed  publishes each file as it stands, whatever the time.
  live   replays the file on the lottery's daily timetable under the issue numbers of today
         and the days before:
           Chongqing 120 draws a day: 001-023 every 5 minutes from 00:05, 024-096 every
             10 minutes from 10:00, 097-120 every 5 minutes from 22:05 (120 at midnight);
           Jiangxi 84 draws a day: every 10 minutes from 09:10 to 23:00.
         With N lines in the file, the newest N scheduled draws up to now are published.
         The scheduled draw with count k since 1970-01-01 (k = days * draws a day +
         number - 1) takes the result of line (k mod N) + 1, so each new draw time publishes
         the next line of the file (wrapping at its end) and every run maps alike.
)";

// The paths come from the feed's own constants, so the help shows what the program asks for.
std::string usageText()
{
    namespace feed = engine::feed;
    const feed::Sources here; // no base URLs: the paths alone
    // Pads the path to 43 characters with at least two spaces before the description, so short
    // paths line up in one column; a longer path pushes its text right.
    auto row = [](const std::string &path, const std::string &what) {
        std::string line = "  " + path;
        line.resize(std::max<std::size_t>(line.size() + 2, 43), ' ');
        return line + what + "\n";
    };
    // For paths too long to share a line: the description goes on the next line, indented 22
    // spaces like the option texts in kUsage.
    auto longRow = [](const std::string &path, const std::string &what) {
        return "  " + path + "\n" + std::string(22, ' ') + what + "\n";
    };
    // The parameter and its value come from the feed's constants, so the help text follows them.
    const std::string spanInDays = std::string(feed::kChartSpanTypeParam) + "=" + std::string(feed::kChartSpanInDays);
    return kUsage
        + longRow(feed::chartUrl(LotteryKind::Chongqing, "N", here),
            "Chongqing chart page, newest N draws, oldest first (N not a number or 0: 361)")
        + longRow(feed::chartUrl(LotteryKind::Jiangxi, "", here),
            "Jiangxi chart page; " + spanInDays + ": span=N counts days, the newest N issue dates")
        + row(feed::historyFileUrl(here), "Chongqing history file, newest 361 draws")
        + row(feed::latestDrawUrl(LotteryKind::Chongqing, feed::CheckLine::Line2, here),
            "Chongqing latest draw (first draw site)")
        + row(feed::latestDrawUrl(LotteryKind::Chongqing, feed::CheckLine::Line1, here),
            "Chongqing latest 5 draws, newest first")
        + row(feed::latestDrawUrl(LotteryKind::Jiangxi, feed::CheckLine::Line1, here),
            "Jiangxi latest 5 draws, newest first")
        + row(feed::videoPageUrl(LotteryKind::Chongqing, here) + "  " + feed::videoPageUrl(LotteryKind::Jiangxi, here),
            "live-draw pages (newest draw and the 9 before)")
        + kUsageModes;
}

// Empty cq and jx mean no file was given; an unset now means the machine's clock.
struct Options {
    std::string host = "127.0.0.1";
    int port = 18631;
    std::string cq, jx;
    Mode mode = Mode::Fixed;
    std::optional<engine::text::DateTime> now;
    long long speed = 1;
};

const servers::CommandLine &commandLine()
{
    // Built once, on first call, and shared by parseOptions and the helpers below that report
    // failures.
    static const servers::CommandLine line("qingluan-drawsim", usageText());
    return line;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    // The program name is left out; the callback gets each option's name and value.
    commandLine().forEach({argv + 1, argv + argc}, [&o](const std::string &name, const std::string &value) {
        if (name == "--listen") {
            std::tie(o.host, o.port) = commandLine().listenAddress(value);
        } else if (name.substr(2) == engine::draws::shortName(LotteryKind::Chongqing)) {
            o.cq = value;
        } else if (name.substr(2) == engine::draws::shortName(LotteryKind::Jiangxi)) {
            o.jx = value;
        } else if (name == "--mode") {
            if (value != "fixed" && value != "live")
                commandLine().fail("--mode is fixed or live, not \"" + value + "\"");
            o.mode = value == "live" ? Mode::Live : Mode::Fixed;
        } else if (name == "--speed") {
            // whole() checks the value lies between 1 and 3600.
            o.speed = commandLine().whole("--speed", value, 1, 3600);
        } else if (name == "--now") {
            o.now = engine::text::parseDateTimeText(value);
            // The length is checked as well, so only the 14-digit form is taken, whatever else
            // parseDateTimeText reads.
            if (!o.now || value.size() != 14)
                commandLine().fail("--now wants a local time YYYYMMDDhhmmss, not \"" + value + "\"");
        } else {
            commandLine().unknown(name);
        }
    });
    return o;
}

// The real histories installed with the program (the source tree's from the build tree).
void useBundledHistories(Options &o, const char *argv0)
{
    // An empty path means no history folder was found beside the program or in the source tree.
    const std::filesystem::path folder
        = engine::files::dataFolder(servers::executablePath(argv0), "draws", QL_DRAWSIM_SOURCE_DRAWS);
    if (folder.empty())
        commandLine().fail("no --cq or --jx, and no histories installed with the program");
    // Both files are used only when neither --cq nor --jx was given; giving one leaves the other
    // lottery empty.
    o.cq = (folder / "cqssc-history.txt").string();
    o.jx = (folder / "jxssc-history.txt").string();
}

drawsim::Publisher loadPublisher(LotteryKind kind, const std::string &path, Mode mode)
{
    // An empty path gives a publisher without draws, which publishes nothing.
    if (path.empty())
        return drawsim::Publisher(kind, {}, mode);
    auto file = engine::draws::readDrawFile(path);
    if (!file)
        commandLine().fail(file.error());
    return drawsim::Publisher(kind, std::move(*file), mode);
}

} // namespace

int main(int argc, char **argv)
{
    Options o = parseOptions(argc, argv);
    if (o.cq.empty() && o.jx.empty())
        useBundledHistories(o, argv[0]);

    // With --now or --speed, the time is base plus steady-clock time elapsed times speed. At speed
    // 60, 90 real seconds add 5400 s. Milliseconds are multiplied before dividing by 1000, so at
    // speed 3600 even 500 ms add 1800 s. The steady clock keeps changes to the machine's clock
    // from moving the served time; without --now the base is the local time at start.
    engine::text::Clock clock = engine::text::localNow;
    if (o.now || o.speed != 1) {
        const auto start = std::chrono::steady_clock::now();
        const engine::text::DateTime base = o.now ? *o.now : engine::text::localNow();
        clock = [start, base, speed = o.speed] {
            auto elapsed
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            return engine::text::addSeconds(base, elapsed.count() * speed / 1000);
        };
    }
    const drawsim::DrawSim sim(
        loadPublisher(LotteryKind::Chongqing, o.cq, o.mode), loadPublisher(LotteryKind::Jiangxi, o.jx, o.mode), clock);

    // Taken by sigwait below, before the daemon starts its threads.
    const sigset_t stopSignals = servers::blockStopSignals();

    // Every client is on this machine and asks for small GETs: many connections from one
    // address are fine, a request that takes seconds to arrive is not.
    servers::HttpLimits limits;
    limits.idleSeconds = 5;
    limits.requestSeconds = 5;
    limits.perAddress = 256;
    servers::raiseFileLimit(limits.connections);

    std::string error;
    // With port 0 the system picks the port; boundPort reports it below.
    const int listening = servers::listenOn(o.host, o.port, error);
    if (listening < 0) {
        std::cerr << "qingluan-drawsim: " << error << "\n";
        return 1;
    }
    // The daemon's threads log at once; the mutex keeps their lines whole on stderr. sim and
    // logMutex are declared before server, so they outlive it.
    std::mutex logMutex;
    servers::HttpServer server([&sim](const servers::HttpRequest &request) { return drawsim::serveHttp(sim, request); },
        limits,
        [&logMutex](const std::string &line) {
            const std::lock_guard lock(logMutex);
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    if (!server.start(listening, error)) {
        std::cerr << "qingluan-drawsim: " << error << "\n";
        return 1;
    }
    const std::string hostInUrl = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    // Printed only once the daemon runs, so a caller reading this first line can connect at once;
    // the flush matters when stdout is a pipe and fully buffered.
    std::printf("listening on http://%s:%d\n", hostInUrl.c_str(), servers::boundPort(listening));
    std::fflush(stdout);

    int signal = 0;
    // The main thread waits here until SIGINT or SIGTERM, then stops the server before returning.
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
