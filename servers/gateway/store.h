#pragma once
// The gateway's SQLite file: its schema, the seeding of a new file, and a pool of connections
// so that each request thread works on a connection of its own.

#include "sqlite.h"

#include "result.h"
#include "text/datetime.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ql::gateway {

// Column lists in table order: "select *" answers exactly these.
inline constexpr std::string_view kConfigColumns = "id,版本,信息,内容,公告,备用,最新版本";
inline constexpr std::string_view kPostColumns = "id,标题,内容,时间,发布人,级别,备注1,备注2,备注3";
inline constexpr std::string_view kSiteCopyColumns = "id,name,jieshao,qunadmin,QQ,ip,leibie,yz,sf";

class Store {
public:
    struct Options {
        std::string path;
        // Addresses of the seeded records point here.
        std::string publicUrl = "http://127.0.0.1:18632";
        std::size_t connections = 4;
        // Only the server creates a file; the admin commands work on one that exists.
        bool create = true;
    };
    static engine::Result<std::unique_ptr<Store>> open(const Options &options, const engine::text::DateTime &now);

    // True when this open created and seeded the file.
    bool seeded() const { return m_seeded; }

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
};

} // namespace ql::gateway
