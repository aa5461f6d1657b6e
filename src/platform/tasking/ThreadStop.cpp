/*
 * Holds one unowned stop pointer per thread; nested scopes each save the pointer they replace and
 * put it back.
 */
#include "platform/tasking/ThreadStop.h"

namespace platform {

namespace {

thread_local WaitObject* threadStop = nullptr;

}  // namespace

WaitObject* ThreadStop() {
    return threadStop;
}

ThreadStopScope::ThreadStopScope(WaitObject* stop) : previous(threadStop) {
    threadStop = stop;
}

ThreadStopScope::~ThreadStopScope() {
    threadStop = previous;
}

}  // namespace platform
