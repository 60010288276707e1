/*
 * Makes one attempt, without waiting, to take qingluan.lock in the home folder. On success the
 * lock is handed to the caller, who holds it for the program's life. Otherwise only a refusal for
 * the user comes back, naming the process that holds the lock or saying why the lock could not be
 * taken.
 */
#include "ui/app/homelock.h"

#include <QDir>

namespace ql::ui {

HomeLock lockHome(const QString &homeDir)
{
    HomeLock out;
    auto lock = std::make_unique<QLockFile>(QDir(homeDir).filePath(QStringLiteral("qingluan.lock")));
    // Only a dead holder makes a lock stale, never its age: the program runs for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        out.lock = std::move(lock);
        return out;
    }
    const QString home = QDir::toNativeSeparators(homeDir);
    qint64 pid = 0;
    QString host;
    QString app;
    // Only a lock held by another process whose info reads back can name that process. A
    // permission error or an unreadable lock file gets the second message instead.
    if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &app))
        out.refusal = QStringLiteral("青鸾计划通已在运行（进程 %1，使用目录 %2）。").arg(pid).arg(home);
    else
        out.refusal = QStringLiteral("青鸾计划通无法锁定目录 %1（%2），可能已有一个在运行。")
                          .arg(home,
                              lock->error() == QLockFile::PermissionError ? QStringLiteral("没有写入权限")
                                                                          : QStringLiteral("锁文件无法读取"));
    return out;
}

} // namespace ql::ui
