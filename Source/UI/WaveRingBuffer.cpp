#include "WaveRingBuffer.h"

#include <algorithm>

WaveRingBuffer::WaveRingBuffer (int keptSamples)
    : kept (std::clamp (keptSamples, 1, length)),
      blocks ((std::size_t) ((kept + blockLength - 1) / blockLength))
{
}

void WaveRingBuffer::Push (float value)
{
    const std::lock_guard<std::mutex> guard (lock);

    // Sample number n lives in slot n modulo what the ring keeps; for a full ring
    // that slot is the write index itself.
    const auto slot = (std::size_t) (pushes % kept);
    auto& block = blocks[slot / blockLength];
    if (block == nullptr)
    {
        block = std::make_unique<float[]> ((std::size_t) blockLength); // value-initialised: zeros
        ++blocksHeld;
    }
    block[slot % blockLength] = value;
    ++pushes;
}

float WaveRingBuffer::ReadBack (int k) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return SampleBack (k);
}

std::vector<float> WaveRingBuffer::ReadHistory (int count) const
{
    std::vector<float> history ((std::size_t) std::max (count, 0));

    const std::lock_guard<std::mutex> guard (lock);
    for (int x = 0; x < count; ++x)
        history[(std::size_t) x] = SampleBack (count - x);
    return history;
}

int WaveRingBuffer::GetWriteIndex() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) (pushes % length);
}

std::size_t WaveRingBuffer::GetSampleBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (std::size_t) blocksHeld * blockLength * sizeof (float);
}

//==============================================================================
// Caller holds the lock. k is brought into 1 to length (k = 0 and k = length
// both mean the entry the next push writes, the oldest of a full ring); what lies
// further back than was pushed, or than the ring keeps, reads 0.
float WaveRingBuffer::SampleBack (int k) const
{
    auto back = (long long) (k % length);
    if (back <= 0)
        back += length;
    if (back > pushes || back > kept)
        return 0.0f;

    const auto slot = (std::size_t) ((pushes - back) % kept);
    const auto& block = blocks[slot / blockLength];
    return block != nullptr ? block[slot % blockLength] : 0.0f;
}
