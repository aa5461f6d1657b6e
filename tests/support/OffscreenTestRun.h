#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// True while a thread of this process carries the name Qt gives its pooled threads.
inline bool QtPooledThreadRuns() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "Thread (pooled)") {
            return true;
        }
    }
    return false;
}

// Runs the tests with an application object on Qt's offscreen platform; setUp (when given) runs
// once the application exists. The raster engine fills large areas on Qt's pooled threads,
// which the application's end tells to end without waiting until they have: one still ending
// when the program ends keeps its per-thread data only where LeakSanitizer does not look, which
// then reports it as a leak. So the run waits for them (10 s at most) before it returns.
inline int RunTestsOnOffscreenApplication(int argc, char** argv, void (*setUp)() = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication application(argc, argv);
        if (setUp != nullptr) {
            setUp();
        }
        result = RUN_ALL_TESTS();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (QtPooledThreadRuns() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}
