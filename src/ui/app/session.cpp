/*
 * Sets up the run's shared state. The store's file writes go to a background writer on the
 * blocking pool, and the browser keeps its data under the home folder. openStore and
 * loadProgramConfig read the two files. Both files are written through a StoreWriter, so the UI
 * thread does not wait on the disk.
 */
#include "ui/app/session.h"

#include "ui/browser/browserprofile.h"
#include "ui/common/qtext.h"

#include <QFile>

namespace ql::ui {

namespace {

// Loads, checks and the live-draw page rarely overlap; a few more threads than that keep a
// slow source from holding up the others.
constexpr int kBlockingThreads = 8;

} // namespace

Session::Session(platform::ProgramPaths paths)
    : m_paths(std::move(paths))
    , m_storeWriter(&m_blockingPool)
    , m_configWriter(&m_blockingPool)
{
    m_blockingPool.setMaxThreadCount(kBlockingThreads);
    // The store hands over its whole serialized file rather than writing it, so each store change
    // becomes one queued whole-file write.
    m_store.setWriteBehind(
        [this](const std::filesystem::path &path, std::string bytes) { m_storeWriter.write(path, std::move(bytes)); });
    setBrowserStorage(m_paths.homeDir + QStringLiteral("/browser"));
}

bool Session::openStore(QString *errorText)
{
    const QByteArray encoded = QFile::encodeName(m_paths.storePath());
    // The path is built from the locally encoded file name, so a home folder with non-ASCII
    // characters reaches the file system in the encoding it expects.
    const std::filesystem::path path(std::string(encoded.constData(), static_cast<size_t>(encoded.size())));
    const auto written = engine::store::writeDefaultStoreIfMissing(path);
    if (!written) {
        if (errorText)
            *errorText = QString::fromStdString(written.error());
        return false;
    }
    if (!m_store.openStore(path)) {
        if (errorText)
            *errorText = QString::fromStdString(m_store.lastError());
        return false;
    }
    return true;
}

void Session::loadProgramConfig()
{
    const QByteArray path = QFile::encodeName(m_paths.configPath());
    auto config = engine::config::loadOrCreateConfig(std::string(path.constData(), static_cast<size_t>(path.size())));
    // A config that fails to load leaves the current defaults in place; the gateway is configured
    // in either case.
    if (config)
        m_config = std::move(*config);
    m_gateway.configure(m_config.gateway);
}

void Session::saveUiSettings(const engine::config::UiSettings &ui)
{
    // An unchanged settings page writes nothing.
    if (ui == m_config.ui)
        return;
    m_config.ui = ui;
    // The file's text comes from the config's document, so the new values are set into it before
    // that text is written.
    engine::config::setUiSettings(m_config.document, ui);
    const QByteArray path = QFile::encodeName(m_paths.configPath());
    m_configWriter.write(std::filesystem::path(std::string(path.constData(), static_cast<size_t>(path.size()))),
        m_config.document.text());
}

} // namespace ql::ui
