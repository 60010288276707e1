#pragma once
// How our servers stop: SIGINT and SIGTERM are blocked in the calling thread and in every
// thread it starts afterwards, so that one thread takes them with sigwait and stops the server
// outside any signal handler. SIGPIPE is ignored: a client that goes away is no reason to end.

#include <pthread.h>

#include <csignal>

namespace ql::servers {

inline sigset_t blockStopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stop;
}

} // namespace ql::servers
