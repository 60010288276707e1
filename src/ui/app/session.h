#pragma once
// Everything the windows share for one run of the program: the paths, the draw table, the
// settings store, the program settings and the pool for blocking work. Owned by the program
// entry; outlives the windows. The table and the store belong to the UI thread: workers get
// copies and hand results back.

#include "online/gatewayclients.h"
#include "ui/app/storewriter.h"

#include "config/programconfig.h"
#include "draws/drawtable.h"
#include "platform/paths.h"
#include "store/settingsstore.h"

#include <QString>
#include <QThreadPool>

namespace ql::ui {

class Session {
public:
    explicit Session(platform::ProgramPaths paths);

    const platform::ProgramPaths &paths() const { return m_paths; }
    engine::draws::DrawTable &draws() { return m_draws; }
    engine::store::SettingsStore &store() { return m_store; }
    // Writes the store's changes off the UI thread; says when one fails.
    StoreWriter &storeWriter() { return m_storeWriter; }
    // Network and disk work; never Qt's global pool, which painting also uses.
    QThreadPool *blockingPool() { return &m_blockingPool; }

    // Writes the default store when the file is missing, then opens it. On failure the
    // message to show is in `errorText`.
    bool openStore(QString *errorText);

    // Reads qingluan.ini, writing it with the defaults first when it is missing. A file that
    // cannot be read or written leaves the defaults in force (the program still runs).
    void loadProgramConfig();
    const engine::config::ProgramConfig &config() const { return m_config; }
    // Keeps the settings page's values in qingluan.ini, written off the UI thread; a failed
    // write is said by configWriter().
    void saveUiSettings(const engine::config::UiSettings &ui);
    StoreWriter &configWriter() { return m_configWriter; }
    // The gateway clients, configured by loadProgramConfig().
    const online::GatewayClients &gateway() const { return m_gateway; }

private:
    platform::ProgramPaths m_paths;
    engine::draws::DrawTable m_draws;
    engine::store::SettingsStore m_store;
    engine::config::ProgramConfig m_config = engine::config::configFromText(std::string_view());
    online::GatewayClients m_gateway;
    // Before the pool, so it outlives the pool's last write.
    StoreWriter m_storeWriter;
    StoreWriter m_configWriter;
    // Last, so it goes first: it waits for running jobs, which their owners (the windows, gone
    // by then) have cancelled, so they end within a fraction of a second.
    QThreadPool m_blockingPool;
};

} // namespace ql::ui
