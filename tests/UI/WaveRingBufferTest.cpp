/*
 * Checks a ring of float samples that is read back by distance from the newest. Push writes at the
 * write index and advances it modulo WaveRingBuffer::length. ReadBack(k) reads the position k
 * before the write index, and ReadHistory(n) lists the n newest samples oldest first. Positions
 * never written read as 0, and reading allocates no storage. A ring built with a smaller count
 * keeps only that many newest samples, while its write index still turns over the full length.
 */
#include "UI/WaveRingBuffer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int length = WaveRingBuffer::length;

// Pushes 1, 2, ... count: the sample at position p (before a wrap) is p + 1.
void PushCounting (WaveRingBuffer& ring, int count)
{
    // Starting at 1 leaves 0 free, so an expected 0 can only mean a position that was never
    // written.
    for (int i = 1; i <= count; ++i)
        ring.Push ((float) i);
}
} // namespace

TEST (WaveRingBuffer, ReadsBackFromTheNewestSample)
{
    // Worked case: after 3 pushes the write index is 3. So k = length + 1 reads position (3 -
    // length - 1) mod length = 2, which holds 3, and k = 0 reads position 3, which is still
    // unwritten.
    const struct
    {
        int pushes;
        int k;
        float expected;
        const char* why;
    } cases[] = {
        { 0, 1, 0.0f, "nothing pushed: position length - 1, never written" },
        { 0, length, 0.0f, "nothing pushed: position 0" },
        { 3, 1, 3.0f, "the newest" },
        { 3, 3, 1.0f, "lands exactly on position 0" },
        { 3, 4, 0.0f, "wraps to position length - 1, never written" },
        { 3, length + 1, 3.0f, "a full turn further reads the newest again" },
        { 3, 0, 0.0f, "the entry the next push writes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // Each case gets a fresh ring, so no case sees another case's pushes.
        WaveRingBuffer ring;
        PushCounting (ring, c.pushes);
        EXPECT_EQ (ring.GetWriteIndex(), c.pushes);
        EXPECT_EQ (ring.ReadBack (c.k), c.expected);
    }
}

TEST (WaveRingBuffer, HistoryListsTheNewestSamplesOldestFirst)
{
    WaveRingBuffer ring;
    PushCounting (ring, 4);

    // After 4 pushes, 6 entries reach back past position 0 to positions length - 2 and length - 1.
    // Those were never written and read as 0 before 1 to 4.
    EXPECT_EQ (ring.ReadHistory (6), (std::vector<float> { 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f }));
    EXPECT_TRUE (ring.ReadHistory (0).empty());
}

TEST (WaveRingBuffer, WrapsAfterAFullRingAndOverwritesTheOldestSample)
{
    WaveRingBuffer ring;
    PushCounting (ring, length - 1);
    EXPECT_EQ (ring.GetWriteIndex(), length - 1);

    ring.Push ((float) length);
    EXPECT_EQ (ring.GetWriteIndex(), 0);
    EXPECT_EQ (ring.ReadBack (1), (float) length) << "read from position length - 1";
    EXPECT_EQ (ring.ReadBack (length), 1.0f) << "position 0";

    ring.Push (-5.0f);
    EXPECT_EQ (ring.GetWriteIndex(), 1);
    EXPECT_EQ (ring.ReadBack (1), -5.0f);
    EXPECT_EQ (ring.ReadBack (2), (float) length);
    EXPECT_EQ (ring.ReadBack (length), 2.0f) << "the oldest is now the second sample ever pushed";
}

TEST (WaveRingBuffer, HoldsMemoryOnlyForWhatWasWritten)
{
    WaveRingBuffer ring;
    EXPECT_EQ (ring.GetSampleBytes(), 0u);

    ring.Push (1.0f);
    const auto afterOnePush = ring.GetSampleBytes();
    EXPECT_GT (afterOnePush, 0u);
    // A single push allocates some storage, capped at 64 KiB.
    EXPECT_LE (afterOnePush, 64u * 1024u);

    // Reading allocates nothing, wherever it reads.
    EXPECT_EQ (ring.ReadHistory (1000).front(), 0.0f);
    EXPECT_EQ (ring.ReadBack (length / 2), 0.0f);
    EXPECT_EQ (ring.GetSampleBytes(), afterOnePush);

    PushCounting (ring, length);
    EXPECT_EQ (ring.GetSampleBytes(), (size_t) length * sizeof (float)) << "a full ring, and no more";
}

TEST (WaveRingBuffer, ARingThatKeepsFewerSamplesHoldsOnlyTheNewest)
{
    constexpr int kept = 100;
    WaveRingBuffer ring (kept);
    // length + 250 pushes turn the write index over once and leave it at 250, though only 100
    // samples are kept.
    PushCounting (ring, length + 250); // past a whole turn of the write index

    EXPECT_EQ (ring.GetWriteIndex(), 250);
    // k = 100 reaches sample length + 151, the oldest kept. k = 101 lies past what is kept and
    // reads 0. A full turn further, k = length + 1, reads the newest again.
    const struct
    {
        int k;
        float expected;
    } cases[] = {
        { 1, (float) (length + 250) },
        { kept, (float) (length + 151) },
        { kept + 1, 0.0f },
        { length, 0.0f },
        { length + 1, (float) (length + 250) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.k);
        EXPECT_EQ (ring.ReadBack (c.k), c.expected);
    }
    EXPECT_EQ (ring.ReadHistory (3), (std::vector<float> { (float) (length + 248), (float) (length + 249), (float) (length + 250) }));
    EXPECT_LE (ring.GetSampleBytes(), 64u * 1024u) << "however long it runs";
}
