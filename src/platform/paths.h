#pragma once
// Where the program keeps its files: the settings store PLANBASE.ini, qingluan.ini and the web
// pages' storage live in the program directory when it is writable and the program is not
// installed (run from its build folder), otherwise in the per-user data directory.

#include <QString>

namespace ql::platform {

struct ProgramPaths {
    QString homeDir; // the directory holding PLANBASE.ini and qingluan.ini

    QString storePath() const { return homeDir + QStringLiteral("/PLANBASE.ini"); }
    QString configPath() const { return homeDir + QStringLiteral("/qingluan.ini"); }
};

// `overrideDir` (the --home option) wins when given; it is created when missing.
ProgramPaths resolveProgramPaths(const QString &overrideDir = QString());

} // namespace ql::platform
