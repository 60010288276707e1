#include "ui/app/session.h"

#include "ui/common/qtext.h"

#include <QFile>

namespace ql::ui {

bool Session::openStore(QString *errorText)
{
    const QByteArray encoded = QFile::encodeName(m_paths.storePath());
    const std::filesystem::path path(std::string(encoded.constData(), static_cast<size_t>(encoded.size())));
    std::string error;
    if (engine::store::writeDefaultStoreIfMissing(path, &error) == engine::store::DefaultWrite::Failed) {
        if (errorText)
            *errorText = fromGbk(error);
        return false;
    }
    if (!m_store.openStore(path)) {
        if (errorText)
            *errorText = fromGbk(m_store.lastError());
        return false;
    }
    return true;
}

}  // namespace ql::ui
