#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingUserTask.h"
#include "foundation/TextString.h"
#include "network/IpConnectionTask.h"
#include "network/IpListener.h"
#include "network/IpServerHandle.h"

// The task of a listener: listens on its server handle, whose notifications come to this
// task's thread, and starts a connection task for each waiting connection.
//
// It holds at most kMaxConnections at once, and fewer when the process may open few
// descriptors (each connection costs kDescriptorsPerConnection, and a quarter of the limit is
// left to the rest of the process); a connection beyond that is closed at once. A connection
// whose task cannot be started is closed too, and the reason written to standard error.
class IpListenerTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint32_t kNotifyMessage = platform::WM_USER;
    static constexpr int32_t kMaxConnections = 1000;
    static constexpr int32_t kDescriptorsPerConnection = 3;

    IpListenerTask(IpListener* owner, int port, IpListener::Factory factory, void* factoryArgument,
                   int32_t codingKey, const char* bindAddress);

protected:
    bool StartTask() override;
    void EndTask() override;
    bool HandleMessage(const platform::Message& message) override;

private:
    void ReportStart(const char* errorText);
    void StartConnectionTask();
    void ReportUnserved(const char* reason) const;

    std::unique_ptr<IpServerHandle> server;
    IpListener* owner;
    bool simpleMode;
    IpListener::Factory factory;
    void* factoryArgument;
    int32_t codingKey;
    TextString bindAddress;
    int port;
    bool startReported = false;
    std::shared_ptr<IpConnectionCount> connectionCount;
};
