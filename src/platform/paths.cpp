#include "platform/paths.h"

#include "files/installeddata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ql::platform {
namespace {

// A directory counts as writable only when a file can really be created there: permission
// bits lie on read-only mounts.
bool canCreateFiles(const QString &dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/.ql-write-probe-XXXXXX"));
    return probe.open();
}

// An installed program's folder belongs to the system: even where this user may write there
// (root), the files stay out of it.
bool isInstalled()
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    return !ql::engine::files::installedDataDir(std::string(program.constData(), static_cast<size_t>(program.size())))
                .empty();
}

} // namespace

ProgramPaths resolveProgramPaths(const QString &overrideDir)
{
    if (!overrideDir.isEmpty()) {
        QDir().mkpath(overrideDir);
        return {QFileInfo(overrideDir).absoluteFilePath()};
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!isInstalled() && canCreateFiles(programDir))
        return {programDir};
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return {data};
}

} // namespace ql::platform
