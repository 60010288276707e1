#pragma once
// The gateway's database, an SQLite file or a PostgreSQL database: its schema, the seeding of a
// new one, and a pool of connections so that each request thread works on a connection of its
// own.

#include "database.h"

#include "result.h"
#include "text/datetime.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ql::gateway {

// Column lists in table order: "select *" answers exactly these.
inline constexpr std::string_view kConfigColumns = "id,版本,信息,内容,公告,备用,最新版本";
inline constexpr std::string_view kPostColumns = "id,标题,内容,时间,发布人,级别,备注1,备注2,备注3";
inline constexpr std::string_view kSiteCopyColumns = "id,name,jieshao,qunadmin,QQ,ip,leibie,yz,sf";

// Where the data lives, as --db names it: "sqlite:FILE", a postgresql:// (or postgres://)
// address, or a bare FILE for SQLite.
struct Location {
    sql::Backend backend = sql::Backend::Sqlite;
    std::string target; // the file, or the address as libpq takes it
};
engine::Result<Location> parseLocation(const std::string &text);
// The location for logs and messages: an address without its password.
std::string shownLocation(const std::string &text);

class Store {
public:
    struct Options {
        std::string database;
        // Addresses of the seeded records point here.
        std::string publicUrl = "http://127.0.0.1:18632";
        std::size_t connections = 4;
        // Only the server creates a database; the admin commands work on one that exists.
        bool create = true;
        // Fills a database this open has just created, in the transaction that created it;
        // the seeded records when empty.
        std::function<engine::Result<bool>(sql::Connection &)> fill;
    };
    static engine::Result<std::unique_ptr<Store>> open(const Options &options, const engine::text::DateTime &now);

    // True when this open created and filled the database.
    bool seeded() const { return m_seeded; }
    sql::Backend backend() const { return m_backend; }

    class Lease {
    public:
        Lease(Store &store, std::unique_ptr<sql::Connection> connection);
        Lease(Lease &&) = default;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        ~Lease();
        sql::Connection &operator*() { return *m_connection; }
        sql::Connection *operator->() { return m_connection.get(); }

    private:
        Store *m_store;
        std::unique_ptr<sql::Connection> m_connection;
    };
    // A connection for one request; waits while all are in use.
    Lease lease();

private:
    Store() = default;
    void giveBack(std::unique_ptr<sql::Connection> connection);

    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<sql::Connection>> m_idle;
    bool m_seeded = false;
    sql::Backend m_backend = sql::Backend::Sqlite;
};

} // namespace ql::gateway
