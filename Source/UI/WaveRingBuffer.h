#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

/** The history of one level for the wave meter: a ring of 2,502,400 samples
    with one write index. Push writes at the index and moves it on, wrapping to
    0; ReadBack (1) is the newest sample.

    A ring may keep fewer samples than it counts: then only the newest ones are
    held, and older ones read as 0 as if never written. The wave meter keeps just
    what it can draw.

    The ring keeps only the one channel the meter writes and reads, and holds
    memory only for what was written: samples live in blocks that the first push
    into them allocates, and every sample that was never written reads as 0. A
    new ring costs a few kilobytes; a full ring that was filled once costs about
    10 MB.

    Threads: any thread may push and read at once; one lock per ring guards the
    samples and the index. Never called from the audio thread. */
class WaveRingBuffer
{
public:
    /** The number of samples the ring holds before it wraps. */
    static constexpr int length = 2502400;

    /** A ring that keeps the newest keptSamples samples (1 to length). */
    explicit WaveRingBuffer (int keptSamples = length);

    /** Writes value at the write index and moves the index on by one, wrapping
        to 0 after the last sample. Any thread. */
    void Push (float value);

    /** The sample k pushes back: 1 is the newest, length the oldest. Positions
        wrap around the ring, so k = 0 and k = length read the same sample.
        Unwritten samples, and those older than the ring keeps, read 0. Any thread. */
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
    static_assert (length % blockLength == 0, "the blocks must tile a full ring");

    float SampleBack (int k) const;

    const int kept;
    mutable std::mutex lock;
    std::vector<std::unique_ptr<float[]>> blocks;
    long long pushes = 0; // every sample ever pushed; the write index is pushes modulo length
    int blocksHeld = 0;
};
