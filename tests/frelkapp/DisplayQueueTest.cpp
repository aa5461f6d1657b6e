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
    const std::deque<DisplayMessage> taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), DisplayQueue::kMaxRecords);
    EXPECT_EQ(taken[0].kind, DisplayMessage::kRunEnded);
    EXPECT_EQ(taken[1].text, "2");
    EXPECT_EQ(taken.back().text, std::to_string(DisplayQueue::kMaxRecords));
    EXPECT_TRUE(queue.TakeAll().empty());
    queue.Post(DisplayMessage::kLogLine, 1, "again");
    EXPECT_EQ(wakes, 2);
}
