#include "network/IpListener.h"

#include "foundation/MultiTaskingBase.h"
#include "network/IpListenerTask.h"
#include "platform/tasking/WaitObject.h"

IpListener::~IpListener() {
    Stop();
}

bool IpListener::Start(int port, Factory factory, void* factoryArgument, int32_t codingKey,
                       const char* bindAddress) {
    Stop();
    started.ResetState();
    stopped.ResetState();
    errorText.Clear();
    task = new IpListenerTask(this, port, factory, factoryArgument, codingKey, bindAddress);
    MultiTaskingBase::StartUserTask(task);
    started.WaitForState(platform::INFINITE);
    if (errorText.IsNotEmpty()) {
        Stop();
        return false;
    }
    return true;
}

void IpListener::Stop() {
    if (task != nullptr) {
        MultiTaskingBase::RemoveUserTask(task);
        task = nullptr;
    }
}

void IpListener::WaitUntilStopped() {
    if (task != nullptr) {
        stopped.WaitForState(platform::INFINITE);
    }
}
