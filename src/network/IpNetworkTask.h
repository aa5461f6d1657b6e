#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingUserTask.h"

class IpNetworkRequest;

// The task that owns every socket of the process. Requests arrive as WM_COMMAND with the
// command id in wParam and a request record or a handle in lParam.
class IpNetworkTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint64_t kRequest = 30000;
    static constexpr std::uint64_t kCreateSocket = 30001;
    static constexpr std::uint64_t kDestroySocket = 30002;
    static constexpr std::uint64_t kSocketErrorText = 30003;
    static constexpr std::uint64_t kReceiveBinary = 30006;
    static constexpr std::uint64_t kReceiveText = 30007;
    static constexpr std::uint64_t kCloseSocket = 30008;

    bool HandleMessage(const platform::Message& message) override;
    bool StartTask() override;
    void EndTask() override;

    // Whether the process's network task has ended: a request posted to it then is never
    // answered, so its caller must not wait for the answer.
    static bool HasEnded() { return ended.load(std::memory_order_acquire); }
    // Posts the command to the task unless it has ended (at process exit the task object is
    // deleted right after it ends, while other tasks may still post); false when nothing was
    // posted.
    static bool PostWhileRunning(IpNetworkTask* task, std::uint64_t command,
                                 std::int64_t parameter);

private:
    void Execute(IpNetworkRequest& request);
    bool HandleSocketCommand(std::uint64_t command, std::int64_t parameter);

    LinkedList sockets;
    // Held while posting and while the task ends, so no post reaches an ended task.
    static inline std::mutex endMutex;
    static inline std::atomic<bool> ended{false};
};
