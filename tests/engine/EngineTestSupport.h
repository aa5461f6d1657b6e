#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Frelk.h"
#include "platform/dispatch/ComponentModule.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Variant.h"
#include "support/TempDirectory.h"

namespace engine_test {

// An event sink of the engine object that records the LogMessage events it receives.
class LogSink final : public platform::Dispatch {
public:
    struct Line {
        int32_t type;
        std::string text;
    };

    platform::HRESULT GetIDsOfNames(std::string_view, platform::DispId&) override {
        return platform::DISP_E_UNKNOWNNAME;
    }
    platform::HRESULT Invoke(platform::DispId id, uint16_t, const platform::DispatchParams& params,
                             platform::Variant*, platform::ExceptionInfo*) override {
        if (id == Frelk::kLogMessageEvent) {
            // Arguments arrive last first: LogLine, then MessageType.
            std::lock_guard lock(mutex);
            lines.push_back({params.arguments[1].AsI4(), params.arguments[0].AsString()});
            changed.notify_all();
        }
        return platform::S_OK;
    }

    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : Lines()) {
            texts.push_back(line.text);
        }
        return texts;
    }
    // Waits until a line with the text has arrived; false when none came within the time.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] {
            for (const Line& line : lines) {
                if (line.text == text) {
                    return true;
                }
            }
            return false;
        });
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Line> lines;
};

// An engine object with a connected log sink, and a temporary directory of its own.
class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        uint32_t cookie = 0;
        ASSERT_EQ(engine->Advise(sink, cookie), platform::S_OK);
    }

    std::string PathOf(const std::string& name) const { return directory.Path(name); }
    void WriteFile(const std::string& name, const std::string& text) const {
        directory.Write(name, text);
    }
    std::string ReadFile(const std::string& name) const { return directory.Read(name); }

    platform::ComponentModule module;
    platform::Ref<Frelk> engine = platform::MakeRef<Frelk>(module);
    platform::Ref<LogSink> sink = platform::MakeRef<LogSink>();
    TempDirectory directory;
};

}  // namespace engine_test
