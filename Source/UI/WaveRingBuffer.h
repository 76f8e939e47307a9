#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

/** The history of one level for the wave meter: a ring of 2,502,400 samples
    with one write index. Push writes at the index and moves it on, wrapping to
    0; ReadBack (1) is the newest sample.

    The ring keeps only the one channel the meter writes and reads, and holds
    memory only for what was written: samples live in blocks that the first push
    into them allocates, and every sample that was never written reads as 0. A
    new ring costs a few kilobytes; a ring that was filled once costs about 10 MB.

    Threads: any thread may push and read at once (the report parser pushes on
    the meter-poll worker, the meter reads on the message thread); one lock per
    ring guards the samples and the index. Never called from the audio thread. */
class WaveRingBuffer
{
public:
    /** The number of samples the ring holds before it wraps. */
    static constexpr int length = 2502400;

    WaveRingBuffer();

    /** Writes value at the write index and moves the index on by one, wrapping
        to 0 after the last sample. Any thread. */
    void Push (float value);

    /** The sample k pushes back: 1 is the newest, length the oldest. Positions
        wrap around the ring, so k = 0 and k = length read the same sample.
        Unwritten samples read 0. Any thread. */
    float ReadBack (int k) const;

    /** The count newest samples, oldest first: entry x is ReadBack (count - x).
        Taken under one lock, so a reader sees one consistent history. Any thread. */
    std::vector<float> ReadHistory (int count) const;

    /** The entry the next push writes, 0 to length - 1. Any thread. */
    int GetWriteIndex() const;

    /** Bytes of sample memory held so far. Any thread. */
    std::size_t GetSampleBytes() const;

private:
    //==============================================================================
    static constexpr int blockLength = 6400;
    static constexpr int blockCount = length / blockLength;
    static_assert (blockCount * blockLength == length, "the blocks must tile the ring");

    float SampleAt (int position) const;
    int PositionOf (int k) const noexcept;

    mutable std::mutex lock;
    std::array<std::unique_ptr<float[]>, blockCount> blocks;
    int writeIndex = 0;
    int blocksHeld = 0;
};
