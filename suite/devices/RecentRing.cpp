/*
 * Keeps the newest bytes of a stream in a fixed circular buffer, with a mutex between writer and
 * reader.
 */
#include "suite/devices/RecentRing.h"

#include <algorithm>
#include <cstring>

namespace suitedevices {

void RecentRing::Write(const uint8_t* data, size_t bytes)
{
    const size_t cap = m_data.size();
    if (cap == 0 || bytes == 0) return;
    // Only the last cap bytes could survive, so the earlier ones are skipped.
    if (bytes > cap) {
        data += bytes - cap;
        bytes = cap;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // With cap 10 and m_end 8, 5 bytes split into 2 at the end and 3 at the start, leaving m_end
    // at 3.
    const size_t first = std::min(bytes, cap - m_end);
    std::memcpy(m_data.data() + m_end, data, first);
    std::memcpy(m_data.data(), data + first, bytes - first);
    m_end = (m_end + bytes) % cap;
    m_held = std::min(cap, m_held + bytes);
}

size_t RecentRing::CopyTail(size_t bytes, std::vector<uint8_t>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t cap = m_data.size();
    const size_t n = std::min(bytes, m_held);
    if (n == 0) return 0;
    // Adding cap first keeps the unsigned subtraction from wrapping: 3 + 10 - 5 gives 8.
    const size_t start = (m_end + cap - n) % cap;
    const size_t first = std::min(n, cap - start);
    out.insert(out.end(), m_data.begin() + std::ptrdiff_t(start), m_data.begin() + std::ptrdiff_t(start + first));
    out.insert(out.end(), m_data.begin(), m_data.begin() + std::ptrdiff_t(n - first));
    return n;
}

}  // namespace suitedevices
