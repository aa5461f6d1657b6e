#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>

#include "programs/mornik/MessagePaneView.h"

namespace mornik {

// A line of the pane: its text with the time stamp, its kind and its measured size.
struct MessageLine {
    std::string text;
    int32_t kind = 0;
    PaneSize size;
};

// The running log of a document: time-stamped lines coloured by kind (1 SQL source, 2 success
// and status, 3 errors), the newest at the end, at most 1000 of them.
class MessagePane {
public:
    enum class Key { PageUp, PageDown, End, Home, Left, Right, Up, Down, Other };

    static constexpr size_t kLeastLineCount = 10;
    static constexpr size_t kMostLineCount = 1000;

    // The most lines kept, within kLeastLineCount and kMostLineCount.
    void Configure(size_t maximumLineCount);
    void Attach(MessagePaneView& paneView);

    // Adds the text with the current local time in front; a text of blanks only is ignored.
    void AddLine(std::string_view text, int32_t kind);
    void Draw(MessagePaneCanvas& canvas) const;
    // Scrolls for the key; false for a key the pane does not handle.
    bool OnKey(Key key);
    void ScrollToEnd();

    const std::deque<MessageLine>& Lines() const { return lines; }
    PaneSize TotalSize() const { return {maximumWidth, totalHeight}; }
    static PaneColour ColourOf(int32_t kind);

private:
    // The local time as a line begins with it, made once a second.
    const std::string& TimeStamp();
    // Sums the heights and finds the widest line.
    void SumSizes();

    std::deque<MessageLine> lines;
    size_t maximumLines = kMostLineCount;
    int32_t totalHeight = 0;
    int32_t maximumWidth = 0;
    PaneSize lineSize;
    MessagePaneView* view = nullptr;
    std::time_t stampTime = -1;
    std::string stamp;
};

}  // namespace mornik
