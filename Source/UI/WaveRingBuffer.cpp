#include "WaveRingBuffer.h"

#include <algorithm>

WaveRingBuffer::WaveRingBuffer() = default;

void WaveRingBuffer::Push (float value)
{
    const std::lock_guard<std::mutex> guard (lock);

    auto& block = blocks[(std::size_t) (writeIndex / blockLength)];
    if (block == nullptr)
    {
        block = std::make_unique<float[]> ((std::size_t) blockLength); // value-initialised: zeros
        ++blocksHeld;
    }
    block[(std::size_t) (writeIndex % blockLength)] = value;
    writeIndex = (writeIndex + 1) % length;
}

float WaveRingBuffer::ReadBack (int k) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return SampleAt (PositionOf (k));
}

std::vector<float> WaveRingBuffer::ReadHistory (int count) const
{
    std::vector<float> history ((std::size_t) std::max (count, 0));

    const std::lock_guard<std::mutex> guard (lock);
    for (int x = 0; x < count; ++x)
        history[(std::size_t) x] = SampleAt (PositionOf (count - x));
    return history;
}

int WaveRingBuffer::GetWriteIndex() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return writeIndex;
}

std::size_t WaveRingBuffer::GetSampleBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (std::size_t) blocksHeld * blockLength * sizeof (float);
}

//==============================================================================
// Caller holds the lock.
float WaveRingBuffer::SampleAt (int position) const
{
    const auto& block = blocks[(std::size_t) (position / blockLength)];
    return block != nullptr ? block[(std::size_t) (position % blockLength)] : 0.0f;
}

// write index - k, brought back into the ring; for k from 0 to length this is
// "add length when negative", and no k can reach outside the ring.
int WaveRingBuffer::PositionOf (int k) const noexcept
{
    const auto position = (int) (((long long) writeIndex - k) % length);
    return position < 0 ? position + length : position;
}
