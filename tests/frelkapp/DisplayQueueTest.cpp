#include "programs/windowed/frelkapp/DisplayQueue.h"

#include <gtest/gtest.h>

#include <string>

// A view that takes nothing makes the queue drop its oldest log lines, never the end of a run.
TEST(DisplayQueue, KeepsAtMostItsBoundAndEveryEndOfRun) {
    DisplayQueue queue;
    int wakes = 0;
    queue.SetWaker([&wakes] { ++wakes; });
    queue.Post(DisplayMessage::kRunEnded, 0, "");
    for (size_t n = 1; n <= DisplayQueue::kMaxRecords; ++n) {
        queue.Post(DisplayMessage::kLogLine, 0, std::to_string(n));
    }
    EXPECT_EQ(wakes, 1) << "a queue not yet emptied wakes no more";
    size_t taken = 0;
    std::optional<DisplayMessage> first = queue.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, DisplayMessage::kRunEnded);
    EXPECT_EQ(queue.Take()->text, "2");
    for (taken = 2; queue.Take(); ++taken) {
    }
    EXPECT_EQ(taken, DisplayQueue::kMaxRecords);
    queue.Post(DisplayMessage::kLogLine, 1, "again");
    EXPECT_EQ(wakes, 2);
}
