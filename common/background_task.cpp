// The thread-pool job behind background tasks.
#include "common/background_task.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#if defined(__SANITIZE_THREAD__)
#define ELUMIRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ELUMIRA_THREAD_SANITIZER 1
#endif
#endif

#ifdef ELUMIRA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace elumira {

void handOver([[maybe_unused]] const void *data)
{
#ifdef ELUMIRA_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(data));
#endif
}

void tookOver([[maybe_unused]] const void *data)
{
#ifdef ELUMIRA_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(data));
#endif
}

QByteArray bytesOfItsOwn(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

namespace {

// Owns the job until the pool thread has run it; the pool deletes it afterwards on that thread.
class PoolJob : public QRunnable
{
public:
    explicit PoolJob(std::function<void()> job) : m_job(std::move(job)) { m_promise.reportStarted(); }

    QFuture<void> future() { return m_promise.future(); }

    void run() override
    {
        tookOver(this);
        m_job();
        // What the job holds is released here, before anyone waiting on the future carries on.
        m_job = nullptr;
        m_promise.reportFinished();
    }

private:
    std::function<void()> m_job;
    QFutureInterface<void> m_promise;
};

// The program's own workers: service requests, page-text readings and searches. They stay off Qt's global pool
// because Qt's image scaling and conversion on the UI thread split their work over that pool and wait for it: a
// reading or a search holding its threads held the window with them, for seconds on a two-core machine. Like
// the global pool, this one waits for its jobs as the application object goes, while what they use still
// exists, and not later among the program's static objects.
QThreadPool &workerPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setObjectName(QStringLiteral("elumira-workers"));
        // Requests mostly wait on the network and readings give way to the page view: a few more threads than
        // cores keep a request from queueing behind two readings.
        pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        qAddPostRoutine([] { workerPool().waitForDone(); });
        return true;
    }();
    (void)sized;
    return pool;
}

} // namespace

QFuture<void> runOnPool(std::function<void()> job)
{
    auto *poolJob = new PoolJob(std::move(job));
    QFuture<void> future = poolJob->future();
    handOver(poolJob);
    workerPool().start(poolJob);
    return future;
}

bool waitForWorkers(int timeoutMs)
{
    return workerPool().waitForDone(timeoutMs);
}

} // namespace elumira
