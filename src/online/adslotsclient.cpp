/*
 * Fills the ad slots from two ad records read through the gateway. Each record's slot field is
 * split into entries, and each unexpired entry gets its picture fetched through the request layer
 * with the shared cookie jar, the cancel flag and a short time limit. Results and failures collect
 * in one SlotLoad. A failure of either record is noted, and the other record is still read. The
 * first record's slots are numbered from 1, and the second's continue after kAdSlotCount.
 */
#include "online/adslotsclient.h"

#include "online/records.h"

#include "gateway/remoteconfig.h"

namespace ql::online {

namespace gw = engine::gateway;

namespace {

// A slow picture host holds one slot, not the whole row.
constexpr std::chrono::seconds kPictureTimeout {15};

} // namespace

AdSlotsClient::AdSlotsClient(
    net::RemoteGateway gateway, std::shared_ptr<net::CookieJar> cookies, const std::atomic<bool> *cancel)
    : m_gateway(std::move(gateway))
    , m_cookies(std::move(cookies))
    , m_cancel(cancel)
{
}

void AdSlotsClient::fill(
    SlotLoad &load, const std::string &field, int firstSlot, std::size_t count, const std::string &clockText) const
{
    const auto entries = gw::slotEntries(field, count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry that could not be read is skipped, so the slot gets no fill at all and keeps
        // whatever the caller shows.
        if (!entries[i])
            continue; // not three parts: the slot stays as it is
        SlotFill slot;
        slot.slot = firstSlot + static_cast<int>(i);
        // An expired entry is marked vacant and its picture is not fetched.
        slot.vacant = gw::isExpired(*entries[i], clockText);
        slot.link = entries[i]->link;
        if (!slot.vacant) {
            net::LayerRequest request;
            request.url = entries[i]->picture;
            request.method = "GET";
            request.timeout = kPictureTimeout;
            request.cancel = m_cancel;
            // The picture URL comes straight from the record, and its host's cookies travel with
            // the request.
            net::LayerAnswer picture = net::sendLayerRequest(request, *m_cookies);
            if (!picture.ok())
                load.failures.push_back({picture.failure == net::HttpFailure::Cancelled ? net::FailureKind::Cancelled
                                                                                        : net::FailureKind::Unreachable,
                    "slot " + std::to_string(slot.slot) + " picture: " + picture.error});
            // A failed fetch still pushes the slot, with an empty picture and its failure listed
            // beside it.
            slot.picture = std::move(picture.body);
        }
        load.fills.push_back(std::move(slot));
    }
}

SlotLoad AdSlotsClient::load(const std::string &clockText) const
{
    SlotLoad load;
    // Only the first record supplies the notice; a failure here does not stop the second record
    // from being read.
    if (const auto ad = adRecord(m_gateway, gw::kAdRecord); ad.ok()) {
        fill(load, ad.data().slotEntries, 1, gw::kAdSlotCount, clockText);
        load.notice = ad.data().notice;
    } else {
        load.failures.push_back(ad.failure());
    }
    if (const auto ad2 = adRecord(m_gateway, gw::kAd2Record); ad2.ok()) {
        fill(load, ad2.data().slotEntries, static_cast<int>(gw::kAdSlotCount) + 1, gw::kAd2SlotCount, clockText);
        // adsRead reflects only the second record being read.
        load.adsRead = true;
    } else {
        load.failures.push_back(ad2.failure());
    }
    return load;
}

} // namespace ql::online
