#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingUserTask.h"
#include "foundation/TextString.h"
#include "network/IpListener.h"
#include "network/IpServerHandle.h"

// The task of a listener: listens on its server handle, whose notifications come to this
// task's thread, and starts a connection task for each waiting connection.
class IpListenerTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint32_t kNotifyMessage = platform::WM_USER;

    IpListenerTask(IpListener* owner, int port, IpListener::Factory factory, void* factory_argument,
                   int32_t coding_key, const char* bind_address);

protected:
    bool StartTask() override;
    void EndTask() override;
    bool HandleMessage(const platform::Message& message) override;

private:
    void ReportStart(const char* error_text);
    void StartConnectionTask();

    std::unique_ptr<IpServerHandle> server;
    IpListener* owner;
    bool simpleMode;
    IpListener::Factory factory;
    void* factoryArgument;
    int32_t codingKey;
    TextString bindAddress;
    int port;
    bool startReported = false;
};
