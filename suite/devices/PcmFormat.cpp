/*
 * Checks, reads and writes the little-endian wave header in front of each PCM block, and measures
 * block peaks. ParseBlockHeader accepts plain and extensible headers and passes the result through
 * IsPlayableFormat, while WriteBlockHeader produces only the plain form.
 */
#include "suite/devices/PcmFormat.h"

#include "platform/com/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace suitedevices {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM {00000001-0000-0010-8000-00AA00389B71} as stored.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool IsPlayableFormat(const PcmFormat& f, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
        return fail("The sample size must be 8, 16, 24 or 32 bits.");
    if (f.channels < 1 || f.channels > kMaxChannels) return fail("The channel count is out of range.");
    if (f.rate < kMinRate || f.rate > kMaxRate) return fail("The sample rate is out of range.");
    return true;
}

// The outputs are written only on success; on failure `why`, if given, receives the reason.
bool ParseBlockHeader(const uint8_t* data, size_t size, PcmFormat* format, size_t* headerBytes, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (!data || size < kHeaderBytes) return fail("The array is shorter than its header.");
    const uint16_t tag = GetLE16(data);
    const size_t cbSize = GetLE16(data + 16);
    // The stated extra bytes must lie inside the array before any of them is read.
    if (kHeaderBytes + cbSize > size) return fail("The header is longer than the array.");
    PcmFormat f;
    f.channels = GetLE16(data + 2);
    // Capped so that a huge rate does not turn negative as an int; the range check below then
    // judges it.
    f.rate = static_cast<int>(std::min<uint32_t>(GetLE32(data + 4), 0x7FFFFFFF));
    f.bits = GetLE16(data + 14);
    if (tag == kTagExtensible) {
        // The mask at 20 and the sub-format at 24 to 39 lie in these 22 extra bytes.
        if (cbSize < 22) return fail("The extensible header is incomplete.");
        if (std::memcmp(data + 24, kPcmSubFormat, 16) != 0) return fail("The block is not PCM.");
        f.mask = GetLE32(data + 20);
    } else if (tag != kTagPcm) {
        return fail("The block is not PCM.");
    }
    if (!IsPlayableFormat(f, why)) return false;
    if (GetLE16(data + 12) != f.FrameBytes()) return fail("The block align does not match the format.");
    *format = f;
    *headerBytes = kHeaderBytes + cbSize;
    return true;
}

// The caller provides the room for the header. The channel mask is not stored, so parsing the
// result does not bring it back.
void WriteBlockHeader(const PcmFormat& f, uint8_t* out)
{
    PutLE16(out, kTagPcm);
    PutLE16(out + 2, uint32_t(f.channels));
    PutLE32(out + 4, uint32_t(f.rate));
    // Bytes per second: 4-byte frames at 44100 Hz give 176400.
    PutLE32(out + 8, uint32_t(f.rate) * uint32_t(f.FrameBytes()));
    PutLE16(out + 12, uint32_t(f.FrameBytes()));
    PutLE16(out + 14, uint32_t(f.bits));
    PutLE16(out + 16, 0);
}

void PeakLevels(const PcmFormat& f, const uint8_t* data, size_t frames, std::vector<int16_t>& peaks)
{
    // One level per channel, staying 0 when there are no frames.
    peaks.assign(size_t(std::max(f.channels, 0)), 0);
    const int bps = f.SampleBytes();
    std::vector<int32_t> peak(peaks.size(), 0);
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < f.channels; ++c) {
            const uint8_t* s = data + (i * size_t(f.channels) + size_t(c)) * size_t(bps);
            int32_t v;  // the sample's top 16 bits, signed
            switch (bps) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
            case 1: v = (int32_t(s[0]) - 128) * 256; break;
            case 2: v = int16_t(GetLE16(s)); break;
            // Little-endian order puts the top 16 bits last, hence the skipped low bytes here and
            // below.
            case 3: v = int16_t(GetLE16(s + 1)); break;
            default: v = int16_t(GetLE16(s + 2)); break;
            }
            peak[size_t(c)] = std::max(peak[size_t(c)], v < 0 ? -v : v);
        }
    }
    // Negating -32768 gives 32768, which fits the 32-bit peak but not the result, so it is capped.
    for (size_t c = 0; c < peaks.size(); ++c) peaks[c] = int16_t(std::min(peak[c], 32767));
}

}  // namespace suitedevices
