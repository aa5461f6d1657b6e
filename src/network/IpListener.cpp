#include "network/IpListener.h"

#include "foundation/MultiTaskingBase.h"
#include "network/IpListenerTask.h"
#include "platform/tasking/WaitObject.h"

IpListener::~IpListener() {
    Stop();
}

bool IpListener::Start(int port, Factory factory, void* factory_argument, int32_t coding_key,
                       const char* bind_address) {
    Stop();
    started.ResetState();
    stopped.ResetState();
    errorText.Clear();
    task = new IpListenerTask(this, port, factory, factory_argument, coding_key, bind_address);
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
