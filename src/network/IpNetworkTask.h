#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingUserTask.h"

class IpNetworkRequest;
class IpServerEntry;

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
    static constexpr std::uint64_t kPeerName = 30009;
    static constexpr std::uint64_t kCreateServer = 30011;
    static constexpr std::uint64_t kDestroyServer = 30012;
    static constexpr std::uint64_t kServerErrorText = 30013;

    bool HandleMessage(const platform::Message& message) override;
    bool StartTask() override;
    void EndTask() override;

    // Whether the process's network task has ended: a request posted to it then is never
    // answered, so its caller must not wait for the answer.
    static bool HasEnded() { return ended.load(std::memory_order_acquire); }

private:
    void Execute(IpNetworkRequest& request);
    bool HandleSocketCommand(std::uint64_t command, std::int64_t parameter);
    bool HandleServerCommand(std::uint64_t command, std::int64_t parameter);
    bool IsServer(const IpServerEntry* server) const;

    LinkedList sockets;
    LinkedList servers;
    static inline std::atomic<bool> ended{false};
};
