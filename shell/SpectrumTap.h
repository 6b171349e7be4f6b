#pragma once
// Single-producer, single-consumer FIFO of stereo output frames for the equalisers' spectrum
// view. The audio thread writes a frame with relaxed stores, then publishes writeCount with
// release; the consumer reads writeCount with acquire before the frames and publishes readCount
// with release once it is done with them. Counters wrap modulo 2^32; the fill level is their
// unsigned difference.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace vendrel
{

struct SpectrumTap
{
    static constexpr std::uint32_t capacity = 16384;

    std::array<std::array<std::atomic<float>, 2>, capacity> frames {};
    std::atomic<std::uint32_t> writeCount { 0 };
    std::atomic<std::uint32_t> readCount { 0 };
    std::atomic<double> rate { 48000.0 };

    std::uint32_t fillLevel() const noexcept
    {
        return writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_acquire);
    }

    // Producer side: drops the frame when the FIFO is full, never waits.
    void push (float left, float right) noexcept
    {
        const auto w = writeCount.load (std::memory_order_relaxed);
        if (w - readCount.load (std::memory_order_acquire) > capacity - 1)
            return;
        auto& slot = frames[w % capacity];
        slot[0].store (left, std::memory_order_relaxed);
        slot[1].store (right, std::memory_order_relaxed);
        writeCount.store (w + 1, std::memory_order_release);
    }

    // n frames at once: as many as there is room for, the rest dropped, as n calls of push
    // would leave them while the consumer reads nothing in between; one publication for all.
    void push (const float* left, const float* right, int n) noexcept
    {
        const auto w = writeCount.load (std::memory_order_relaxed);
        const auto room = capacity - (w - readCount.load (std::memory_order_acquire));
        const auto taken = std::min ((std::uint32_t) std::max (n, 0), room);
        for (std::uint32_t k = 0; k < taken; ++k)
        {
            auto& slot = frames[(w + k) % capacity];
            slot[0].store (left[k], std::memory_order_relaxed);
            slot[1].store (right[k], std::memory_order_relaxed);
        }
        writeCount.store (w + taken, std::memory_order_release);
    }
};

} // namespace vendrel
