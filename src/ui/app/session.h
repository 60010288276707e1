#pragma once
// Everything the windows share for one run of the program: the paths, the draw table, the
// settings store and the program settings. Owned by the program entry; lives until exit.
// Used from the UI thread only: workers get copies and hand results back.

#include "config/programconfig.h"
#include "draws/drawtable.h"
#include "platform/paths.h"
#include "store/settingsstore.h"

#include <QString>

namespace ql::ui {

class Session {
public:
    explicit Session(platform::ProgramPaths paths) : m_paths(std::move(paths)) {}

    const platform::ProgramPaths &paths() const { return m_paths; }
    engine::draws::DrawTable &draws() { return m_draws; }
    engine::store::SettingsStore &store() { return m_store; }

    // Writes the default store when the file is missing, then opens it. On failure the
    // message to show is in `errorText`.
    bool openStore(QString *errorText);

    // Reads qingluan.ini, writing it with the defaults first when it is missing. A file that
    // cannot be read or written leaves the defaults in force (the program still runs).
    void loadProgramConfig();
    const engine::config::ProgramConfig &config() const { return m_config; }

    bool entered() const { return m_entered; }
    void setEntered(bool e) { m_entered = e; }

private:
    platform::ProgramPaths m_paths;
    engine::draws::DrawTable m_draws;
    engine::store::SettingsStore m_store;
    engine::config::ProgramConfig m_config = engine::config::configFromText(std::string_view());
    bool m_entered = false;
};

}  // namespace ql::ui
