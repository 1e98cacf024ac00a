// The most recent bytes of a stream: the I/O thread writes, the UI thread copies the tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace suitedevices {

class RecentRing {
public:
    explicit RecentRing(size_t capacity) : m_data(capacity) {}

    // Keeps the last `capacity` bytes written.
    void Write(const uint8_t* data, size_t bytes);
    // Appends the last min(bytes, held) bytes to `out`; returns how many.
    size_t CopyTail(size_t bytes, std::vector<uint8_t>& out) const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_data;
    size_t m_end = 0;  // position after the newest byte
    size_t m_held = 0;
};

}  // namespace suitedevices
