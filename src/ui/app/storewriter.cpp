/*
 * Serializes whole-file writes through one pending slot shared with the pool job. write puts the
 * newest bytes in the slot and starts a drain job only when none is running. The job empties the
 * slot repeatedly until it finds it empty, then clears draining and returns its failures to the UI
 * thread. There failed is emitted for each failure, and idle follows unless a new job has started
 * since.
 */
#include "ui/app/storewriter.h"

#include "ui/common/workers.h"

#include "files/atomicfile.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ql::ui {

// next holds at most one waiting write. draining is true from the moment a job is due until that
// job finds next empty.
struct StoreWriter::Queue {
    std::mutex mutex;
    std::optional<std::pair<std::filesystem::path, std::string>> next;
    bool draining = false;
};

StoreWriter::StoreWriter(QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_pool(pool)
    , m_queue(std::make_shared<Queue>())
{
}

void StoreWriter::write(const std::filesystem::path &path, std::string bytes)
{
    {
        std::lock_guard lock(m_queue->mutex);
        // Replacing next drops any write still waiting: with writes A, B and C made while A runs,
        // only C follows A.
        m_queue->next.emplace(path, std::move(bytes));
        if (m_queue->draining)
            return; // the running job takes it next
        m_queue->draining = true;
    }
    drain();
}

bool StoreWriter::busy() const
{
    std::lock_guard lock(m_queue->mutex);
    return m_queue->draining;
}

void StoreWriter::drain()
{
    // The job captures the shared queue, not this, so the queue it reads stays alive for as long
    // as the job runs.
    runBlocking(
        m_pool, this,
        [queue = m_queue] {
            std::vector<std::string> failures;
            for (;;) {
                std::pair<std::filesystem::path, std::string> job;
                {
                    std::lock_guard lock(queue->mutex);
                    if (!queue->next) {
                        queue->draining = false;
                        return failures;
                    }
                    // The slot is emptied under the lock before the write, so a change made during
                    // the write waits as the next job.
                    job = std::move(*queue->next);
                    queue->next.reset();
                }
                if (auto written = engine::files::replaceFileAtomically(job.first, job.second); !written)
                    failures.push_back(written.error());
            }
        },
        [this](const std::vector<std::string> &failures) {
            for (const std::string &f : failures)
                emit failed(QString::fromStdString(f));
            bool done;
            {
                std::lock_guard lock(m_queue->mutex);
                // write may have set draining again between the job's return and this callback; in
                // that case the new job emits idle.
                done = !m_queue->draining; // a change since may have started the next job
            }
            if (done)
                emit idle();
        },
        [this](const QString &what) {
            // The job ended without clearing its flag: a change still waiting gets a new one.
            bool more;
            {
                std::lock_guard lock(m_queue->mutex);
                more = m_queue->next.has_value();
                // Clears the flag the dead job left set, unless a write is waiting, in which case
                // a new job starts for it.
                m_queue->draining = more;
            }
            emit failed(what);
            if (more)
                drain();
            else
                emit idle();
        });
}

} // namespace ql::ui
