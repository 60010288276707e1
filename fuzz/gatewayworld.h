#pragma once
// A gateway request handler on a scratch database in the temporary folder, for the fuzzers that
// drive it; removed again when the fuzzer ends.

#include "handler.h"

#include "gateway/protocol.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

struct GatewayWorld {
    GatewayWorld()
        : site(std::filesystem::temp_directory_path())
    {
        path = std::filesystem::temp_directory_path() / ("gateway-fuzz-" + std::to_string(::getpid()) + ".sqlite");
        ql::gateway::Store::Options o;
        o.database = path.string();
        o.connections = 1;
        store = std::move(*ql::gateway::Store::open(o, now));
        gateway = std::make_unique<ql::gateway::Gateway>(*store, tokens, site,
            ql::gateway::GatewayOptions {
                ql::engine::gateway::kDefaultRequestKey, ql::engine::gateway::kDefaultResponseKey});
    }
    ~GatewayWorld()
    {
        gateway.reset();
        store.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    std::filesystem::path path;
    ql::engine::text::DateTime now {2026, 3, 1, 12, 0, 0};
    std::unique_ptr<ql::gateway::Store> store;
    ql::gateway::TokenBook tokens;
    ql::gateway::Site site;
    std::unique_ptr<ql::gateway::Gateway> gateway;
};
