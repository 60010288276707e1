// qingluan-gateway: the maker's server. Speaks the remote gateway protocol over HTTP, keeps the
// configuration, ad slots and board posts in SQLite or PostgreSQL, and serves the bundled site. See the usage
// text below and admin.h for the operator's commands.

#include "admin.h"
#include "common/commandline.h"
#include "common/httpserver.h"
#include "common/programfile.h"
#include "common/stopsignals.h"
#include "handler.h"

#include "gateway/protocol.h"

#include <arpa/inet.h>
#include <unistd.h>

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
namespace proto = engine::gateway;

// The usage text kCommandLine is built with; its defaults are the ones Options and the limits
// start from.
const char *const kUsage = R"(usage: qingluan-gateway [--listen 127.0.0.1:18632] [--db FILE] [--request-key R]
                        [--response-key Q] [--site DIR] [--public-url URL] [--threads N]
                        [--timeout S] [--request-timeout S] [--max-per-address N]
                        [--max-connections N] [--max-body BYTES] [--trusted-proxy ADDR]
       qingluan-gateway admin --db DB COMMAND …   (qingluan-gateway admin --help)

The maker's gateway: the remote gateway protocol on /SSC/REved2.asp (database #ISIEJ-1#.ewx:
tables 配置 and 广告) and /REved2.asp (database #Tewp.VTU: table qqsys), and the bundled
site's pages and pictures under /.

  --listen HOST:PORT   default 127.0.0.1:18632; port 0 picks a free port. The first line on
                       stdout is "listening on http://HOST:PORT".
  --db DB              the database: sqlite:FILE or FILE for SQLite (default gateway.sqlite),
                       or postgresql://USER@HOST:PORT/NAME for PostgreSQL, which several
                       gateway processes can share (a password comes from PGPASSWORD or
                       ~/.pgpass, not the address). A new one is set up and seeded with
                       records whose addresses point at --public-url.
  --request-key R      key of the requests, 100-600 (default the program's)
  --response-key Q     key of kind-D answers, 100-872 (default the program's)
  --site DIR           pages served under / (default the site installed with the program)
  --public-url URL     this server as the program reaches it (default http://HOST:PORT)
  --threads N          request threads, each waiting on many connections (default 2)
  --timeout S          a connection silent this long is closed (default 15)
  --request-timeout S  a request must have come in whole this long after its connection
                       opened or the previous answer went out, else the connection is
                       closed (default 10)
  --max-per-address N  connections from one client address at once (default 32)
  --max-connections N  connections at once in all (default 1000)
  --max-body BYTES     largest request body (default 65536); larger ones get 413
  --trusted-proxy ADDR a reverse proxy in front of this gateway (repeat for more): requests
                       from ADDR are counted for the address it appends to X-Forwarded-For

One line per request on stderr: time, client, kind, statement shape, result, milliseconds.
SIGINT or SIGTERM stops it: no new connections, running requests end, the database closes.
--version prints the version.
)";

// Command-line settings preset to the defaults the usage text states; site stays empty unless
// --site was given, and an empty publicUrl means the listening address.
struct Options {
    std::string host = "127.0.0.1";
    int port = 18632;
    std::string db = "gateway.sqlite";
    int requestKey = proto::kDefaultRequestKey;
    int responseKey = proto::kDefaultResponseKey;
    std::optional<std::string> site;
    std::string publicUrl;
    servers::HttpLimits limits;
    std::vector<std::string> trustedProxies;
};

const servers::CommandLine kCommandLine("qingluan-gateway", kUsage);

Options parseOptions(const std::vector<std::string> &args)
{
    Options o;
    const auto &line = kCommandLine;
    // Each call handles one option; a repeated option overwrites the earlier value, except
    // --trusted-proxy, which appends.
    line.forEach(args, [&o, &line](const std::string &name, std::string value) {
        if (name == "--listen") {
            std::tie(o.host, o.port) = line.listenAddress(value);
        } else if (name == "--db") {
            // The value is only checked for being a location here; the string itself is stored and
            // opened later by the store.
            if (auto location = gateway::parseLocation(value); !location)
                line.fail(location.error());
            o.db = value;
        } else if (name == "--request-key") {
            // Keys are held from kMinKey up to the request or response maximum, which the usage
            // gives as 100-600 and 100-872.
            o.requestKey = static_cast<int>(line.whole(name, value, proto::kMinKey, proto::kMaxRequestKey));
        } else if (name == "--response-key") {
            o.responseKey = static_cast<int>(line.whole(name, value, proto::kMinKey, proto::kMaxResponseKey));
        } else if (name == "--site") {
            o.site = value;
        } else if (name == "--public-url") {
            // Seeded slot entries split at "#" and "|": an address may hold neither.
            if ((value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
                || value.find_first_of("#| \t\r\n") != std::string::npos)
                line.fail("--public-url wants an http:// or https:// address without \"#\", \"|\" or blanks, not \""
                    + value + "\"");
            while (value.size() > 8 && value.back() == '/')
                value.pop_back();
            o.publicUrl = value;
        } else if (name == "--threads") {
            // Threads 1-64; each also adds one store connection below.
            o.limits.threads = static_cast<unsigned>(line.whole(name, value, 1, 64));
        } else if (name == "--timeout") {
            o.limits.idleSeconds = static_cast<unsigned>(line.whole(name, value, 1, 3600));
        } else if (name == "--request-timeout") {
            o.limits.requestSeconds = static_cast<unsigned>(line.whole(name, value, 1, 3600));
        } else if (name == "--max-per-address") {
            o.limits.perAddress = static_cast<unsigned>(line.whole(name, value, 1, 100000));
        } else if (name == "--max-connections") {
            o.limits.connections = static_cast<unsigned>(line.whole(name, value, 1, 100000));
        } else if (name == "--max-body") {
            // The body limit is held between 1 KiB and 16 MiB.
            o.limits.maxBody = static_cast<std::size_t>(line.whole(name, value, 1024, 16 * 1024 * 1024));
        } else if (name == "--trusted-proxy") {
            unsigned char bytes[16];
            // Only a literal IPv4 or IPv6 address is taken; clientOf compares this text with the
            // peer's address text as is.
            if (::inet_pton(AF_INET, value.c_str(), bytes) != 1 && ::inet_pton(AF_INET6, value.c_str(), bytes) != 1)
                line.fail("--trusted-proxy wants an IP address, not \"" + value + "\"");
            o.trustedProxies.push_back(value);
        } else {
            line.unknown(name);
        }
    });
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // admin as the first argument hands the rest of the line to the operator commands, and no
    // server starts.
    if (!args.empty() && args[0] == "admin")
        return gateway::adminMain({args.begin() + 1, args.end()}, std::cout, std::cerr);
    Options o = parseOptions(args);

    // Without --site the folder found from the executable's path is used; an empty root means no
    // folder was found.
    const gateway::Site site(
        o.site ? std::filesystem::path(*o.site) : gateway::Site::defaultRoot(servers::executablePath(argv[0])));
    if (site.root().empty())
        kCommandLine.fail(
            "the site folder " + (o.site ? *o.site : std::string("bundled with the program")) + " is not there");

    // Taken by sigwait below, before the daemon starts its threads.
    const sigset_t stopSignals = servers::blockStopSignals();
    // Raised to suit the connection limit, so that many sockets can be open at once.
    servers::raiseFileLimit(o.limits.connections);

    std::string error;
    // The socket is bound before the store opens, so with port 0 the real port is known for the
    // seeded addresses.
    const int listening = servers::listenOn(o.host, o.port, error);
    if (listening < 0) {
        std::cerr << "qingluan-gateway: " << error << "\n";
        return 1;
    }
    const int port = servers::boundPort(listening);
    const std::string hostInUrl = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    const std::string address = "http://" + hostInUrl + ":" + std::to_string(port);

    gateway::Store::Options storeOptions;
    storeOptions.database = o.db;
    storeOptions.publicUrl = o.publicUrl.empty() ? address : o.publicUrl;
    // One connection per request thread, and one to spare for a thread that is between two.
    storeOptions.connections = o.limits.threads + 1;
    // The store is opened, and a new database seeded, at the current local time.
    auto store = gateway::Store::open(storeOptions, engine::text::localNow());
    if (!store) {
        std::cerr << "qingluan-gateway: " << store.error() << "\n";
        return 1;
    }

    // Request threads and the main thread log through the same lambda; the mutex keeps their lines
    // whole.
    std::mutex logMutex;
    auto logLine = [&logMutex](const std::string &line) {
        const std::lock_guard lock(logMutex);
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    if ((*store)->seeded())
        logLine("seeded a new database " + gateway::shownLocation(o.db) + " for " + storeOptions.publicUrl);

    // Processes that share a database share its tokens too; one process on its own file keeps
    // them in memory.
    std::unique_ptr<gateway::Tokens> tokens;
    // The choice follows the backend alone: a SQLite file always gets the in-memory book.
    if ((*store)->backend() == gateway::sql::Backend::Postgres) {
        auto stored = gateway::StoredTokens::open(**store);
        if (!stored) {
            std::cerr << "qingluan-gateway: " << stored.error() << "\n";
            return 1;
        }
        tokens = std::move(*stored);
    } else {
        tokens = std::make_unique<gateway::TokenBook>();
    }
    // GatewayOptions is filled in field order: request key, response key, body limit, trusted
    // proxies.
    gateway::Gateway handler(**store, *tokens, site, {o.requestKey, o.responseKey, o.limits.maxBody, o.trustedProxies});
    servers::HttpServer server(
        [&handler](const servers::HttpRequest &request) {
            // Each request reads the local clock once, and the handler sees that one time
            // throughout.
            return gateway::serveHttp(handler, request, engine::text::localNow());
        },
        o.limits, logLine);
    if (!server.start(listening, error)) {
        std::cerr << "qingluan-gateway: " << error << "\n";
        return 1;
    }
    // Printed only after the daemon runs and flushed at once, so a parent reading stdout can
    // connect as soon as it sees the line.
    std::printf("listening on %s\n", address.c_str());
    std::fflush(stdout);

    int signal = 0;
    // Waits for one of the stop signals blocked earlier.
    sigwait(&stopSignals, &signal);
    logLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    // The server stops before the store is reset, so no request is still using a leased connection
    // when the database closes.
    server.stop();
    store->reset();
    return 0;
}
