#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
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

} // namespace

ProgramPaths resolveProgramPaths(const QString &overrideDir)
{
    if (!overrideDir.isEmpty()) {
        QDir().mkpath(overrideDir);
        return {QFileInfo(overrideDir).absoluteFilePath()};
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    if (canCreateFiles(programDir))
        return {programDir};
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return {data};
}

} // namespace ql::platform
