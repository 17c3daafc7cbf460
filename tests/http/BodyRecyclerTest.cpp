#include <gtest/gtest.h>

#include "http/BodyRecycler.h"

namespace {

using http::BodyRecycler;

std::vector<uint8_t> BodyOf(size_t capacity) {
    std::vector<uint8_t> body(capacity, 0xAB);
    body.shrink_to_fit();
    return body;
}

TEST(BodyRecyclerTest, HandsOutTheSmallestKeptBodyThatFitsEmptied) {
    BodyRecycler recycler;
    for (size_t kiB : {100, 500, 200}) {
        recycler.Give(BodyOf(kiB * 1024));
    }
    std::vector<uint8_t> taken = recycler.Take(150 * 1024);
    EXPECT_EQ(taken.capacity(), 200u * 1024);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(recycler.Take(600 * 1024).capacity(), 0u);
    EXPECT_EQ(recycler.Take(1024).capacity(), 0u);
    EXPECT_EQ(recycler.Take(400 * 1024).capacity(), 500u * 1024);
}

TEST(BodyRecyclerTest, KeepsNothingBeyondItsLimits) {
    BodyRecycler recycler;
    recycler.Give(BodyOf(BodyRecycler::KeptBodyLimitBytes + 1));
    recycler.Give(BodyOf(BodyRecycler::KeptBodyMinimumBytes - 1));
    EXPECT_EQ(recycler.Take(BodyRecycler::KeptBodyMinimumBytes).capacity(), 0u);

    size_t body = BodyRecycler::KeptBodyLimitBytes;
    for (size_t i = 0; i <= BodyRecycler::KeptLimitBytes / body; ++i) {
        recycler.Give(BodyOf(body));
    }
    size_t kept = 0;
    while (recycler.Take(body).capacity() == body) {
        ++kept;
    }
    EXPECT_EQ(kept, BodyRecycler::KeptLimitBytes / body);
}

}  // namespace
