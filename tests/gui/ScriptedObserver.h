#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/gui/GuiHost.h"
#include "platform/gui/GuiObserver.h"
#include "platform/gui/GuiShowOwner.h"

// Works the windows and menus the host shows, one step per window or menu in the order they
// appear (on the GUI thread). A window without a step left is closed, and a menu dismissed, so
// that no test waits for a user.
class ScriptedObserver final : public platform::GuiObserver {
public:
    using WindowStep = std::function<void(platform::GuiWindowProbe&)>;
    using MenuStep = std::function<void(platform::GuiMenuProbe&)>;

    // Opens the host (offscreen) and tells this observer of everything it shows.
    ScriptedObserver() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const char* reason = nullptr;
        host = platform::GuiHost::Open(reason);
        EXPECT_NE(host, nullptr) << reason;
        if (host != nullptr) {
            host->SetObserver(this);
        }
    }
    ~ScriptedObserver() {
        if (host != nullptr) {
            host->SetObserver(nullptr);
        }
    }

    void OnWindow(WindowStep step) {
        std::lock_guard lock(mutex);
        windowSteps.push_back(std::move(step));
    }
    void OnMenu(MenuStep step) {
        std::lock_guard lock(mutex);
        menuSteps.push_back(std::move(step));
    }

    void WindowShown(platform::GuiWindowProbe& window) override {
        ++windowsShown;
        WindowStep step = Take(windowSteps);
        if (step) {
            step(window);
        } else {
            window.Close();
        }
    }
    void MenuShown(platform::GuiMenuProbe& menu) override {
        ++menusShown;
        MenuStep step = Take(menuSteps);
        if (step) {
            step(menu);
        } else {
            menu.Dismiss();
        }
    }

    // The file for a screenshot in the build folder's screenshots/ directory.
    static std::string ScreenshotPath(const char* name) {
        const std::filesystem::path folder = FRELK_SCREENSHOTS;
        std::filesystem::create_directories(folder);
        return (folder / (std::string(name) + ".png")).string();
    }

    platform::GuiHost* host = nullptr;
    // The run the windows a test shows itself belong to.
    platform::GuiShowOwner owner;
    std::atomic<int> windowsShown{0};
    std::atomic<int> menusShown{0};

private:
    template <class Step>
    Step Take(std::deque<Step>& steps) {
        std::lock_guard lock(mutex);
        if (steps.empty()) {
            return nullptr;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        return step;
    }

    std::mutex mutex;
    std::deque<WindowStep> windowSteps;
    std::deque<MenuStep> menuSteps;
};
