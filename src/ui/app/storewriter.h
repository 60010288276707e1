#pragma once
// Writes the settings store's file off the UI thread: a whole-file replace with a sync can take
// long on a slow disk, and the window must not wait for it. One write runs at a time, in the
// order the changes were made; a change made while one runs supersedes any still waiting, since
// each write holds the whole file. A write still running or waiting when the program ends is
// finished by the session's pool, which waits for its jobs as it goes.

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

class QThreadPool;

namespace ql::ui {

class StoreWriter : public QObject {
    Q_OBJECT
public:
    explicit StoreWriter(QThreadPool *pool, QObject *parent = nullptr);

    void write(const std::filesystem::path &path, std::string bytes);
    // A change handed over is not yet on disk (nor failed).
    bool busy() const;

signals:
    // A write failed, with the store's own message (UTF-8 made QString).
    void failed(const QString &message);
    // Every change handed over so far is on disk or has failed.
    void idle();

private:
    struct Queue;
    void drain();

    QThreadPool *m_pool;
    std::shared_ptr<Queue> m_queue;
};

} // namespace ql::ui
