/*
 * Each overridden drawing call appends one string to a shared list, so the list keeps the order in
 * which the control drew.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/ControlCanvas.h"

// A canvas that writes down what a control draws on it, one line per drawing call.
class RecordingCanvas : public platform::ControlCanvas {
public:
    void DrawRectangle(const platform::ControlRect& r) override {
        // Edges, not a width and height: left 10, top 20, right 110, bottom 50 gives "rectangle
        // 10,20,110,50".
        calls.push_back("rectangle " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    void SetTextAlignment(platform::TextAlignment alignment) override {
        // Any alignment other than CenterBaseline is recorded as "left top".
        calls.push_back(alignment == platform::TextAlignment::CenterBaseline ? "centre baseline"
                                                                             : "left top");
    }
    void DrawText(int32_t x, int32_t y, std::string_view text) override {
        // Copies the characters, so the entry outlives the caller's view.
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::string(text));
    }

    // Nothing here clears it; entries accumulate over repeated draws.
    std::vector<std::string> calls;
};
