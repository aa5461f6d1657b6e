/*
 * Keeps a bounded log of time-stamped lines and drives the scrolling view that shows them. AddLine
 * drops the oldest line when the log is full, measures the new one through the view and adjusts
 * the running height and width, which Configure rebuilds through SumSizes. Those totals feed the
 * scroll extent, ScrollToEnd and the limits in OnKey. Without an attached view lines are still
 * kept, but nothing is measured, scrolled or repainted.
 */
#include "programs/mornik/MessagePane.h"

#include <algorithm>
#include <ctime>

namespace mornik {

// The text is rebuilt only when the second changes, so a burst of lines shares one formatting. The
// reference is to a member that a later call may overwrite, so AddLine copies it into the line.
const std::string& MessagePane::TimeStamp() {
    const std::time_t now = std::time(nullptr);
    if (now != stampTime) {
        std::tm local{};
        localtime_r(&now, &local);
        char text[64];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S  ", &local);
        stamp = text;
        stampTime = now;
    }
    return stamp;
}

void MessagePane::Configure(size_t maximumLineCount) {
    // A request for 5 gives 10 and one for 5000 gives 1000. The least count also means that a full
    // log has a front line for AddLine to drop.
    maximumLines = std::clamp(maximumLineCount, kLeastLineCount, kMostLineCount);
    while (lines.size() > maximumLines) {
        lines.pop_front();
    }
    SumSizes();
}

void MessagePane::SumSizes() {
    totalHeight = 0;
    maximumWidth = 0;
    for (const MessageLine& each : lines) {
        totalHeight += each.size.height;
        maximumWidth = std::max(maximumWidth, each.size.width);
    }
}

void MessagePane::Attach(MessagePaneView& paneView) {
    view = &paneView;
    lineSize = view->FontSize();
}

PaneColour MessagePane::ColourOf(int32_t kind) {
    switch (kind) {
        case 2:
            return {0, 0, 128};
        case 3:
            return {255, 0, 0};
        default:
            return {0, 0, 0};
    }
}

void MessagePane::AddLine(std::string_view text, int32_t kind) {
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        return;
    }
    // The sizes follow each line added and dropped; only the drop of the widest line makes
    // the pane look for the widest one anew.
    bool widestDropped = false;
    if (lines.size() == maximumLines) {
        const PaneSize dropped = lines.front().size;
        totalHeight -= dropped.height;
        widestDropped = dropped.width == maximumWidth;
        lines.pop_front();
    }
    MessageLine& line = lines.emplace_back();
    line.text = TimeStamp();
    line.text += text;
    line.kind = kind;
    if (view != nullptr) {
        line.size = view->MeasureText(line.text);
    }
    // If the dropped line was the widest at 300 and the new one is 200 wide, the maximum must be
    // searched again; a new one of 320 simply becomes the maximum. SumSizes already counts the new
    // line, so its height is not added here as well.
    if (widestDropped && line.size.width < maximumWidth) {
        SumSizes();
    } else {
        totalHeight += line.size.height;
        maximumWidth = std::max(maximumWidth, line.size.width);
    }
    if (view == nullptr) {
        return;
    }
    // The view learns the new extent before it is asked to scroll to its end.
    view->SetScrollSizes({maximumWidth, totalHeight}, lineSize);
    ScrollToEnd();
    view->Repaint();
}

void MessagePane::ScrollToEnd() {
    if (view != nullptr) {
        view->ScrollTo({0, std::max(0, totalHeight - view->ClientHeight())});
    }
}

void MessagePane::Draw(MessagePaneCanvas& canvas) const {
    int32_t y = 0;
    for (const MessageLine& line : lines) {
        canvas.DrawText({0, y}, line.text, ColourOf(line.kind));
        y += line.size.height;
    }
}

bool MessagePane::OnKey(Key key) {
    if (view == nullptr || key == Key::Other) {
        return false;
    }
    if (key == Key::End) {
        ScrollToEnd();
        return true;
    }
    const PanePoint at = view->ScrollPosition();
    const int32_t page = view->ClientHeight();
    // The top of the last line: 100 lines of 16 pixels give 1584, while ScrollToEnd goes to 1200
    // for a client height of 400.
    const int32_t lastTop = std::max(0, totalHeight - lineSize.height);
    const int32_t lastLeft = std::max(0, maximumWidth - lineSize.width);
    PanePoint to = at;
    switch (key) {
        case Key::PageUp:
            to.y = std::max(0, at.y - page);
            break;
        case Key::PageDown:
            to.y = std::min(at.y + page, lastTop);
            break;
        case Key::Home:
            to = {0, 0};
            break;
        case Key::Left:
            to.x = std::max(0, at.x - lineSize.width);
            break;
        case Key::Right:
            to.x = std::min(at.x + lineSize.width, lastLeft);
            break;
        case Key::Up:
            to.y = std::max(0, at.y - lineSize.height);
            break;
        case Key::Down:
            to.y = std::min(at.y + lineSize.height, lastTop);
            break;
        default:
            break;
    }
    view->ScrollTo(to);
    return true;
}

}  // namespace mornik
