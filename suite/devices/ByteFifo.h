// A bounded first-in first-out byte queue between the I/O thread (writer) and the UI thread
// (reader). When full, new bytes are dropped, as a device drops input nobody takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace suitedevices {

class ByteFifo {
public:
    explicit ByteFifo(size_t capacity) : m_data(capacity) {}

    // Stores what fits; returns the bytes stored.
    size_t Write(const uint8_t* data, size_t bytes);
    // Moves up to `bytes` of the oldest bytes to the end of `out`; returns how many.
    size_t Read(size_t bytes, std::vector<uint8_t>& out);
    size_t Size() const;
    // Bytes stored since construction (dropped bytes not counted).
    uint64_t TotalStored() const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_data;
    size_t m_start = 0;
    size_t m_size = 0;
    uint64_t m_total = 0;
};

}  // namespace suitedevices
