/*
 * Keeps the queue in a fixed ring: m_start marks the oldest byte and m_size the number held, and
 * the write position follows from both. Each method takes the mutex, so the two threads see these
 * fields change together.
 */
#include "suite/devices/ByteFifo.h"

#include <algorithm>
#include <cstring>

namespace suitedevices {

size_t ByteFifo::Write(const uint8_t* data, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t cap = m_data.size();
    const size_t n = std::min(bytes, cap - m_size);
    // Also covers a capacity of 0, which would make the modulo below divide by zero.
    if (n == 0) return 0;
    const size_t end = (m_start + m_size) % cap;
    // The copy may wrap: with capacity 10, start 6 and size 2, five bytes go as two at 8 and three
    // at 0.
    const size_t first = std::min(n, cap - end);
    std::memcpy(m_data.data() + end, data, first);
    std::memcpy(m_data.data(), data + first, n - first);
    m_size += n;
    m_total += n;
    return n;
}

size_t ByteFifo::Read(size_t bytes, std::vector<uint8_t>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t cap = m_data.size();
    const size_t n = std::min(bytes, m_size);
    if (n == 0) return 0;
    const size_t first = std::min(n, cap - m_start);
    out.insert(out.end(), m_data.begin() + std::ptrdiff_t(m_start), m_data.begin() + std::ptrdiff_t(m_start + first));
    out.insert(out.end(), m_data.begin(), m_data.begin() + std::ptrdiff_t(n - first));
    m_start = (m_start + n) % cap;
    m_size -= n;
    return n;
}

size_t ByteFifo::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

uint64_t ByteFifo::TotalStored() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_total;
}

}  // namespace suitedevices
