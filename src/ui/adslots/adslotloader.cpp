#include "ui/adslots/adslotloader.h"

#include "ui/app/gatewayclients.h"
#include "ui/common/workers.h"

#include "gateway/remoteconfig.h"
#include "gateway/statements.h"
#include "net/requestlayer.h"
#include "text/gbk.h"

namespace ql::ui {

namespace gw = engine::gateway;

namespace {

// A slow picture host holds one slot, not the whole row.
constexpr std::chrono::seconds kPictureTimeout {15};

void fillSlots(SlotLoad &load, const std::string &field, int firstSlot, std::size_t count, const std::string &clock,
    net::CookieJar &cookies, const std::atomic<bool> *cancel)
{
    const auto entries = gw::slotEntries(field, count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue; // not three parts: the slot stays as it is
        SlotFill fill;
        fill.slot = firstSlot + static_cast<int>(i);
        fill.vacant = gw::isExpired(*entries[i], clock);
        fill.link = entries[i]->link;
        if (!fill.vacant) {
            net::LayerRequest request;
            request.url = entries[i]->picture;
            request.method = "GET";
            request.timeout = kPictureTimeout;
            request.cancel = cancel;
            const std::string bytes = net::layerRequest(request, cookies);
            fill.picture = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        load.fills.push_back(std::move(fill));
    }
}

} // namespace

AdSlotLoader::AdSlotLoader(const GatewayClients &gateway, QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_pool(pool)
    , m_closing(std::make_shared<std::atomic<bool>>(false))
{
}

AdSlotLoader::~AdSlotLoader()
{
    m_closing->store(true);
}

void AdSlotLoader::start(const std::string &clockText)
{
    auto work = [gateway = m_gateway.primary(m_closing.get()), cookies = m_gateway.cookies(), closing = m_closing,
                    clockText] {
        SlotLoad load;
        if (const auto ad = gw::readAdRecord(
                gateway.query(*gw::statementText(gw::Shape::ConfigByVersion, {std::string(gw::kAdRecord)})))) {
            fillSlots(load, ad->slotEntries, 1, gw::kAdSlotCount, clockText, *cookies, closing.get());
            load.notice = ad->notice;
        }
        if (const auto ad2 = gw::recordField(
                gateway.query(*gw::statementText(gw::Shape::ConfigByVersion, {std::string(gw::kAd2Record)})), 4)) {
            fillSlots(load, *ad2, static_cast<int>(gw::kAdSlotCount) + 1, gw::kAd2SlotCount, clockText, *cookies,
                closing.get());
            load.adsRead = true;
        }
        return load;
    };
    runBlocking(
        m_pool, this, std::move(work), [this](const SlotLoad &load) { emit loaded(load); },
        [this](const QString &what) {
            qWarning("ad slots failed: %s", qPrintable(what));
            emit loaded(SlotLoad {});
        });
}

} // namespace ql::ui
