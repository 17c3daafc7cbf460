/*
 * Unit tests of VerifiedFileMemo, which remembers files already judged against a dictionary value.
 * Entries are keyed by a cache::FileIdentity and a value and hold a copy of the file's head bytes,
 * the tick of the check and the time of the read; Find looks one up at a given tick and Count
 * reports how many remain. The tests show that lookups with a changed identity, another value or
 * an expired tick leave Count at zero, that files changed too close to the read are not stored,
 * and that the least recently used entry goes when the memo is full.
 */
#include "service/VerifiedFileMemo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace service {
namespace {

constexpr int64_t SecondNs = 1000000000;
// Files last changed at 100 s, read at 200 s: well settled.
constexpr int64_t ChangedNs = 100 * SecondNs;
constexpr int64_t ReadNs = 200 * SecondNs;

cache::FileIdentity Identity(ino_t inode, int64_t size = 1000) {
    // Device 7, the given inode and size, and both time fields at 100 s.
    return cache::FileIdentity{7, inode, size, ChangedNs, ChangedNs};
}

const uint8_t Head[4] = {1, 2, 3, 4};

TEST(VerifiedFileMemoTest, KnowsAFileOnlyWithTheSameIdentityAndHash) {
    VerifiedFileMemo memo;
    memo.Remember(Identity(1), 42, Head, sizeof(Head), 0, ReadNs);
    const VerifiedFileMemo::Entry* known = memo.Find(Identity(1), 42, 10);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->headBytes, sizeof(Head));
    EXPECT_EQ(std::memcmp(known->head.data(), Head, sizeof(Head)), 0);

    // Four identities each differing from the stored one in a single field: size, modification
    // time, change time, device.
    cache::FileIdentity changed[] = {Identity(1, 999), Identity(1), Identity(1), Identity(1)};
    changed[1].modifiedNs += 1;
    changed[2].changedNs += 1;
    changed[3].device += 1;
    for (const cache::FileIdentity& other : changed) {
        // Remembered again each round because the previous mismatched Find leaves the memo without
        // the entry.
        memo.Remember(Identity(1), 42, Head, sizeof(Head), 0, ReadNs);
        EXPECT_EQ(memo.Find(other, 42, 10), nullptr);
    }
    memo.Remember(Identity(1), 42, Head, sizeof(Head), 0, ReadNs);
    // Another dictionary value for the file: it must be judged again.
    EXPECT_EQ(memo.Find(Identity(1), 43, 10), nullptr);
    EXPECT_EQ(memo.Count(), 0u);
}

TEST(VerifiedFileMemoTest, EntriesAgeOut) {
    VerifiedFileMemo memo;
    memo.Remember(Identity(1), 42, Head, sizeof(Head), 5000, ReadNs);
    // Remembered at tick 5000: still found at 5000 + ReverifyAfterMs - 1 and gone at exactly 5000
    // + ReverifyAfterMs.
    EXPECT_NE(memo.Find(Identity(1), 42, 5000 + VerifiedFileMemo::ReverifyAfterMs - 1), nullptr);
    EXPECT_EQ(memo.Find(Identity(1), 42, 5000 + VerifiedFileMemo::ReverifyAfterMs), nullptr);
    EXPECT_EQ(memo.Count(), 0u);
}

TEST(VerifiedFileMemoTest, FilesChangedWithinTheTimestampStepOfTheReadAreNotRemembered) {
    VerifiedFileMemo memo;
    cache::FileIdentity recent = Identity(1);
    // One nanosecond inside the granularity window before the read, so it is not stored; a
    // modification after the read is not stored either.
    recent.changedNs = ReadNs - VerifiedFileMemo::TimestampGranularityNs + 1;
    memo.Remember(recent, 42, Head, sizeof(Head), 0, ReadNs);
    cache::FileIdentity recentlyModified = Identity(2);
    recentlyModified.modifiedNs = ReadNs + SecondNs;
    memo.Remember(recentlyModified, 42, Head, sizeof(Head), 0, ReadNs);
    EXPECT_EQ(memo.Count(), 0u);

    cache::FileIdentity settled = Identity(3);
    // Exactly at the window's edge counts as settled and is stored.
    settled.changedNs = ReadNs - VerifiedFileMemo::TimestampGranularityNs;
    memo.Remember(settled, 42, Head, sizeof(Head), 0, ReadNs);
    EXPECT_NE(memo.Find(settled, 42, 0), nullptr);
}

TEST(VerifiedFileMemoTest, LeastRecentlyUsedGoesWhenFullAndClearEmpties) {
    VerifiedFileMemo memo;
    for (ino_t inode = 1; inode <= VerifiedFileMemo::MaxEntries; ++inode) {
        memo.Remember(Identity(inode), 42, Head, sizeof(Head), 0, ReadNs);
    }
    // Finding inode 1 makes it the most recently used, so inode 2 becomes the oldest and is the
    // one evicted by the next Remember.
    ASSERT_NE(memo.Find(Identity(1), 42, 0), nullptr);
    memo.Remember(Identity(VerifiedFileMemo::MaxEntries + 1), 42, Head, sizeof(Head), 0, ReadNs);
    EXPECT_EQ(memo.Count(), VerifiedFileMemo::MaxEntries);
    EXPECT_NE(memo.Find(Identity(1), 42, 0), nullptr);
    EXPECT_EQ(memo.Find(Identity(2), 42, 0), nullptr);
    EXPECT_NE(memo.Find(Identity(VerifiedFileMemo::MaxEntries + 1), 42, 0), nullptr);

    memo.Clear();
    EXPECT_EQ(memo.Count(), 0u);
    EXPECT_EQ(memo.Find(Identity(1), 42, 0), nullptr);
}

}  // namespace
}  // namespace service
