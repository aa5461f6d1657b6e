// A service on the service frame for the frame's tests. It appends one line per hook and
// message to the log file named by its first argument. Main waits until EndRun asks it to
// end. The second argument changes that: with "stubborn" Main never ends, and the stop timeout
// is short; with "ends" Main returns 0 at once, with "fails" it returns 5 at once; with
// "refuses" Initialize returns 5, so that the service stops before it runs.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/NtServiceFrame.h"

namespace {

constexpr std::chrono::milliseconds kStubbornStopTimeout{500};
constexpr int32_t kFailure = 5;

class TestService : public NtServiceFrame {
public:
    TestService(const char* logPath, std::string_view mode)
        : NtServiceFrame("Frelk", mode == "stubborn" ? kStubbornStopTimeout : kDefaultStopTimeout),
          log(open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)),
          mode(mode),
          stubborn(mode == "stubborn") {}
    ~TestService() override { close(log); }

protected:
    int32_t Initialize() override { return mode == "refuses" ? kFailure : 0; }
    int32_t Main() override {
        Log("Main");
        if (mode == "ends" || mode == "fails") {
            return mode == "ends" ? 0 : kFailure;
        }
        std::unique_lock lock(mutex);
        endedChanged.wait(lock, [this] { return endRequested && !stubborn; });
        Log("Main returns");
        return 0;
    }
    void WriteInfo(const char* text) override { Log(std::string("info: ") + text); }
    void WriteToLog(const char* text) override { Log(std::string("log: ") + text); }
    void BeginRun() override { Log("BeginRun"); }
    void EndRun() override {
        Log("EndRun");
        {
            std::lock_guard lock(mutex);
            endRequested = true;
        }
        endedChanged.notify_all();
    }

private:
    void Log(const std::string& line) {
        const std::string text = line + "\n";
        (void)!write(log, text.data(), text.size());
    }

    const int log;
    const std::string_view mode;
    const bool stubborn;
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool endRequested = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    TestService service(argv[1], argc > 2 ? argv[2] : "");
    return service.Start(true);
}
