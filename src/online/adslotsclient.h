#pragma once
// loadAdSlots without windows: the AD and AD2 records read and every slot's picture fetched,
// blocking the caller, with what it found in one piece for the windows to show.

#include "net/remotegateway.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ql::online {

struct SlotFill {
    int slot = 0; // 1 to 24
    bool vacant = false; // past its expiry: the vacant look
    std::string link;
    std::string picture; // the picture's bytes; empty when it could not be fetched
};

struct SlotLoad {
    std::vector<SlotFill> fills; // slots whose entry had three parts
    std::string notice; // field 5 of AD (GBK); a message box when not empty
    bool adsRead = false; // the AD2 record was read: the board may open
    std::vector<net::Failure> failures; // what went wrong on the way, for the log
};

class AdSlotsClient {
public:
    // Pictures go with the gateway's cookies; `cancel` (may be null) ends a running fetch.
    AdSlotsClient(
        net::RemoteGateway gateway, std::shared_ptr<net::CookieJar> cookies, const std::atomic<bool> *cancel = nullptr);

    // `clockText` is the remote clock the expiry is judged against (GBK).
    SlotLoad load(const std::string &clockText) const;

private:
    void fill(
        SlotLoad &load, const std::string &field, int firstSlot, std::size_t count, const std::string &clockText) const;

    net::RemoteGateway m_gateway;
    std::shared_ptr<net::CookieJar> m_cookies;
    const std::atomic<bool> *m_cancel;
};

} // namespace ql::online
