/*
 * Takes the window side's place for a document under test, carrying out nothing and keeping what
 * was asked for.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/windowed/frelkapp/CFrelkAppDoc.h"
#include "programs/windowed/frelkapp/ControlFileHost.h"

// A control-file host that records what the document asks of the windows.
class RecordingControlFileHost final : public ControlFileHost {
public:
    void ShowControlFileError(const std::string& message) override { messages.push_back(message); }
    void UpdateTitle() override { ++titleUpdates; }
    void BuildApplicationsMenu(CFrelkAppDoc& document) override {
        menuEntries = document.GetEntries().size();
    }
    void PostApplicationCommand(int32_t commandId) override { commands.push_back(commandId); }

    std::vector<std::string> messages;
    std::vector<int32_t> commands;
    int titleUpdates = 0;
    // The largest size_t means that no menu was asked for, which a menu without entries, recorded
    // as 0, could not tell apart.
    size_t menuEntries = static_cast<size_t>(-1);
};
