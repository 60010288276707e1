#pragma once
// A private PostgreSQL cluster for one test program: initdb and pg_ctl in a temporary folder,
// reachable only through a unix socket in that folder, stopped and removed when the program
// ends, however it ends: a watcher process stops it once the test program is gone. PostgreSQL
// refuses to run as root, so under root (as in CI) the cluster runs as the user "nobody".
// Without PostgreSQL's programs it does not start and says why: tests that need it fail rather
// than pass unseen (tools/setup.sh installs them).

#include "serverprocess.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class PgCluster {
public:
    // The one cluster of this test program, started on first use.
    static PgCluster &shared()
    {
        static PgCluster cluster;
        return cluster;
    }

    bool running() const { return m_running; }
    const std::string &error() const { return m_error; }

    // A new empty database, "" when it could not be made (error() says why).
    std::string newDatabase()
    {
        if (!m_running)
            return {};
        const std::string name = "gw" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
        if (!command("CREATE DATABASE " + name))
            return {};
        return address(name);
    }

    std::string address(const std::string &database) const
    {
        return "postgresql:///" + database + "?host=" + m_dir.string() + "&port=" + std::to_string(kPort)
            + "&user=" + std::string(kUser);
    }

    // One statement as the cluster's owner on `database`; false (error() says why) when it failed.
    bool command(const std::string &sql, const std::string &database = "postgres")
    {
        PGconn *connection = PQconnectdb(address(database).c_str());
        bool ok = PQstatus(connection) == CONNECTION_OK;
        if (ok) {
            PGresult *result = PQexec(connection, sql.c_str());
            ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
            PQclear(result);
        }
        if (!ok)
            m_error = PQerrorMessage(connection);
        PQfinish(connection);
        return ok;
    }

    ~PgCluster()
    {
        if (m_watcher > 0) {
            ::close(m_alive);
            int status = 0;
            ::waitpid(m_watcher, &status, 0);
        } else {
            stopAndRemove();
        }
    }
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

private:
    static constexpr int kPort = 5432; // a socket in our own folder: no other cluster sees it
    static constexpr std::string_view kUser = "qingluan";

    PgCluster()
    {
        m_bin = findBinaries();
        if (m_bin.empty() || !std::filesystem::exists(m_bin / "initdb")) {
            m_error = "PostgreSQL's initdb and pg_ctl are not there (tools/setup.sh installs postgresql; QL_PG_BIN "
                      "names their folder)";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "ql-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            m_error = "cannot make a temporary folder";
            return;
        }
        m_dir = pattern;
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_error = "cannot hand the cluster's folder to the user nobody";
                return;
            }
            m_uid = nobody->pw_uid;
            m_gid = nobody->pw_gid;
        }
        const std::string data = (m_dir / "data").string();
        if (!run({binary("initdb"), "-D", data, "-U", std::string(kUser), "-A", "trust", "-E", "UTF8", "--no-locale",
                "--no-sync"})) {
            m_error = "initdb failed: " + log();
            return;
        }
        // Test data need not survive a crash of the machine; only sockets in the folder.
        const std::string settings = "-c listen_addresses='' -k " + m_dir.string() + " -p " + std::to_string(kPort)
            + " -c fsync=off -c full_page_writes=off -c max_connections=300";
        if (!run({binary("pg_ctl"), "-D", data, "-l", (m_dir / "server.log").string(), "-o", settings, "-w", "-t", "60",
                "start"})) {
            m_error = "pg_ctl start failed: " + log();
            return;
        }
        m_running = true;
        watch();
    }

    void stopAndRemove() const
    {
        if (m_running)
            run({binary("pg_ctl"), "-D", (m_dir / "data").string(), "-m", "immediate", "-w", "-t", "30", "stop"});
        if (!m_dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }

    // A process of its own that waits for the end of a pipe only this program holds (servers it
    // starts do not inherit it), then stops and removes the cluster: a test program that
    // crashes or is killed leaves no server behind.
    void watch()
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        m_watcher = ::fork();
        if (m_watcher == 0) {
            ::setsid();
            ::close(pipeEnds[1]);
            char byte;
            for (ssize_t got = 1; got != 0;) {
                got = ::read(pipeEnds[0], &byte, 1);
                if (got < 0 && errno != EINTR)
                    break;
            }
            stopAndRemove();
            ::_exit(0);
        }
        ::close(pipeEnds[0]);
        m_alive = pipeEnds[1];
    }

    static std::filesystem::path findBinaries()
    {
        if (const char *bin = std::getenv("QL_PG_BIN"))
            return bin;
        std::filesystem::path best;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const auto bin = entry.path() / "bin";
            if (std::filesystem::exists(bin / "initdb") && (best.empty() || bin > best))
                best = bin;
        }
        return best;
    }

    std::string binary(const char *name) const { return (m_bin / name).string(); }

    std::string log() const
    {
        std::ifstream in(m_dir / "commands.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs a PostgreSQL program as the cluster's user, its output appended to commands.log.
    bool run(std::vector<std::string> argv) const
    {
        const std::string logFile = (m_dir / "commands.log").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (m_uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0))
                ::_exit(126);
            const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            // The cluster's user may not read the folder the tests run in.
            if (::chdir(m_dir.c_str()) != 0)
                ::_exit(126);
            execProgram(std::move(argv));
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_dir;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_running = false;
    pid_t m_watcher = -1;
    int m_alive = -1;
    std::string m_error;
    std::atomic<int> m_databases {0};
};
