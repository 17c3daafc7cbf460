/*
 * Tests the pointer lists: growth and capacity rules, order after removal, and the queue list's
 * two stages. In those stages Append sets items aside and Merge moves them into the counted list.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/List.h"

namespace {

using hoplib::container::CBaseList;
using hoplib::container::CLockList;
using hoplib::container::CQueueList;
using hoplib::sync::lock::CCSLock;

// An empty list has no storage. The first Add reserves 16 slots, and the 17th doubles them to 32.
TEST(ListTest, GrowsTo16ThenDoubles) {
    CCSLock lock;
    CLockList<int> list(&lock);
    int values[17] = {};
    list.Add(&values[0]);
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 1; i < 16; ++i) {
        list.Add(&values[i]);
    }
    EXPECT_EQ(list.Capacity(), 16);
    list.Add(&values[16]);
    EXPECT_EQ(list.Capacity(), 32);
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list[16], &values[16]);
}

TEST(ListTest, SetCapacityIgnoresSizesNotAboveCount) {
    CBaseList<int> list;
    int a = 0;
    list.PushBack(&a);
    list.PushBack(&a);
    // Two items are held, so a capacity of 1 is ignored and 16 stays. Clear later drops the
    // capacity back to 0.
    list.SetCapacity(1);
    EXPECT_EQ(list.Capacity(), 16);
    list.SetCapacity(40);
    EXPECT_EQ(list.Capacity(), 40);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListTest, MergeAppendsIncomingInArrivalOrder) {
    CCSLock lock;
    CQueueList<int> queue(&lock);
    int items[5] = {0, 1, 2, 3, 4};
    queue.PushBack(&items[0]);
    queue.PushBack(&items[1]);
    queue.Append(&items[2]);
    queue.Append(&items[3]);
    queue.Append(&items[4]);
    // Appended items stay outside Count until Merge, which puts them after the two pushed ones in
    // the order they came.
    EXPECT_EQ(queue.Count(), 2);
    queue.Merge();
    ASSERT_EQ(queue.Count(), 5);
    EXPECT_EQ(queue.IncomingCount(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(queue[i], &items[i]);
    }
}

TEST(ListTest, ConcurrentProducersLoseNothing) {
    CCSLock lock;
    CQueueList<int> queue(&lock);
    constexpr int PerThread = 2000;
    std::vector<int> values(PerThread * 4);
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                queue.Append(&values[static_cast<size_t>(t * PerThread + i)]);
            }
        });
    }
    // The test thread merges while four producers still append, so Merge must pick up items
    // arriving mid-run; it loops until all 8000 are in.
    int merged = 0;
    while (merged < PerThread * 4) {
        queue.Merge();
        merged = queue.Count();
    }
    for (auto& producer : producers) {
        producer.join();
    }
    queue.Merge();
    EXPECT_EQ(queue.Count(), PerThread * 4);
}

TEST(ListTest, RemoveAtKeepsOrder) {
    CBaseList<int> list;
    int items[3] = {};
    for (int& item : items) {
        list.PushBack(&item);
    }
    list.RemoveAt(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], &items[0]);
    EXPECT_EQ(list[1], &items[2]);
}

}  // namespace
