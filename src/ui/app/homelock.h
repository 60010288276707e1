#pragma once
// One program per home folder: two programs writing one PLANBASE.ini and qingluan.ini would
// each overwrite what the other saved. The lock is a file in the home folder held for the
// program's life; a lock left by a program that is gone (killed, crashed) is taken over.

#include <QLockFile>
#include <QString>

#include <memory>

namespace ql::ui {

struct HomeLock {
    // Held while it lives; null when the home is another program's.
    std::unique_ptr<QLockFile> lock;
    // Why not, for the user, when `lock` is null.
    QString refusal;
};

HomeLock lockHome(const QString &homeDir);

} // namespace ql::ui
