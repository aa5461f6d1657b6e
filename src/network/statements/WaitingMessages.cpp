/*
 * Rations the places that messages hold while they wait for the script. Admit takes a place or
 * queues the connection, Release and Forget give a place back, and ReleasePlace hands it to the
 * next in the queue or wakes the held listeners. A connection's entry in turns is absent when it
 * is not waiting, false while it is queued and true once a place is reserved for it.
 */
#include "network/statements/WaitingMessages.h"

#include <utility>

#include "network/IpListenerTask.h"
#include "platform/tasking/MessageLoop.h"

// While connections wait for their turns, every place is taken.
bool WaitingMessages::MayAccept(platform::ThreadId listener) {
    std::lock_guard guard(lock);
    if (admitted < limit) {
        return true;
    }
    heldListeners.insert(listener);
    return false;
}

bool WaitingMessages::Admit(const IpConnectionTask::Address& connection) {
    std::lock_guard guard(lock);
    auto turn = turns.find(connection.id);
    // The place was kept for this connection in ReleasePlace, so admitted is not raised again.
    if (turn != turns.end() && turn->second) {
        turns.erase(turn);
        return true;
    }
    if (turn == turns.end() && admitted < limit) {
        ++admitted;
        return true;
    }
    if (turn == turns.end()) {
        turns.emplace(connection.id, false);
        queue.push_back(connection);
    }
    return false;
}

void WaitingMessages::Release() {
    std::lock_guard guard(lock);
    ReleasePlace();
}

void WaitingMessages::Forget(std::uint64_t connection) {
    std::lock_guard guard(lock);
    auto turn = turns.find(connection);
    if (turn == turns.end()) {
        return;
    }
    // Only a turn already given holds a place. A connection still queued just loses its entry in
    // turns, and ReleasePlace later skips its address in the queue.
    const bool given = turn->second;
    turns.erase(turn);
    if (given) {
        ReleasePlace();
    }
}

// A connection that has ended while it waited is no longer among the turns; one whose loop is
// gone is passed over.
void WaitingMessages::ReleasePlace() {
    while (!queue.empty()) {
        const IpConnectionTask::Address next = queue.front();
        queue.pop_front();
        auto turn = turns.find(next.id);
        if (turn == turns.end()) {
            continue;
        }
        if (IpConnectionTask::PostCommand(next, kRoomCommand)) {
            // The place changes hands without touching admitted: at 64 of 64 it stays 64, so no
            // newcomer can slip in. The lock is still held, so the connection cannot ask again
            // before the turn is marked.
            turn->second = true;
            return;
        }
        turns.erase(turn);
    }
    --admitted;
    for (const platform::ThreadId listener : heldListeners) {
        platform::MessageLoop::PostThreadMessage(listener, platform::WM_COMMAND,
                                                 IpListenerTask::kResumeAccepting, 0);
    }
    heldListeners.clear();
}

std::size_t WaitingMessages::Count() {
    std::lock_guard guard(lock);
    return admitted;
}

void WaitingMessages::CountDropped() {
    std::lock_guard guard(lock);
    ++dropped;
}

std::uint64_t WaitingMessages::TakeDropped() {
    std::lock_guard guard(lock);
    return std::exchange(dropped, 0);
}
