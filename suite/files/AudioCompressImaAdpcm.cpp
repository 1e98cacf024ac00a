/*
 * Stores 16-bit samples as 4-bit differences whose step size adapts per channel. Input of any
 * length gathers in m_Held or m_Bytes until a whole block is there; EndEncode and EndDecode handle
 * the shorter last one. Expand is the shared core: the encoder runs it on its own codes, so both
 * sides go through the same predictors and step indexes.
 */
#include "suite/files/AudioCompressImaAdpcm.h"

#include "platform/com/ByteOrder.h"

#include <algorithm>
#include <cstdlib>

namespace suitefiles {

namespace {

constexpr int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Small differences (0 to 3) lower the step index by one and larger ones raise it by up to 8. The
// sign bit has no influence, hence the repeated half.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kMaxChannels = 18;

}  // namespace

int AudioCompressImaAdpcm::Expand(Channel& c, int code)
{
    const int step = kStepTable[c.index];
    // Code 3 at step 7 gives (7 * 7) >> 3 = 6, and code 11 gives -6. The half step added by the 1
    // means that code 0 can move the predictor too.
    const int diff = ((2 * (code & 7) + 1) * step) >> 3;
    c.predictor = std::clamp(c.predictor + ((code & 8) ? -diff : diff), -32768, 32767);
    c.index = std::clamp(c.index + kIndexTable[code & 15], 0, 88);
    return c.predictor;
}

// A difference of 10 at step 7 gives 40 / 7 = 5; Expand then moves the predictor by 9 and the
// index from 0 to 4. The remaining 1 enters the next difference, so rounding errors do not pile
// up.
int AudioCompressImaAdpcm::Compress(Channel& c, int sample)
{
    const int delta = sample - c.predictor;
    const int code = std::min(7, std::abs(delta) * 4 / kStepTable[c.index]) | (delta < 0 ? 8 : 0);
    Expand(c, code);
    return code;
}

void AudioCompressImaAdpcm::EncodeBlock(size_t frames, std::vector<uint8_t>* out)
{
    const int ch = m_Channels;
    for (int c = 0; c < ch; ++c) {
        Channel& s = m_State[c];
        // The predictor restarts from the true first sample, while the step index carries on from
        // the previous block. Both go into the header, so a block can be decoded alone.
        s.predictor = m_Held[size_t(c)];
        const uint16_t p = uint16_t(int16_t(s.predictor));
        out->insert(out->end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(s.index), 0});
    }
    // Frame 0 is in the header already, so the groups start at frame 1. A full block of 505 frames
    // has 63 groups.
    for (size_t group = 0; group + 1 < frames; group += 8)
        for (int c = 0; c < ch; ++c)
            for (size_t k = 0; k < 8; k += 2) {
                const size_t f = 1 + group + k;
                const int lo = Compress(m_State[c], m_Held[f * size_t(ch) + size_t(c)]);
                const int hi = Compress(m_State[c], m_Held[(f + 1) * size_t(ch) + size_t(c)]);
                // The earlier sample goes into the low four bits; DecodeBlock reads them in that
                // order.
                out->push_back(uint8_t(lo | (hi << 4)));
            }
    m_Held.erase(m_Held.begin(), m_Held.begin() + long(frames * size_t(ch)));
}

Status AudioCompressImaAdpcm::Encode(int, int channels, const int16_t* samples, size_t frames,
                                     std::vector<uint8_t>* out)
{
    if (channels < 1 || channels > kMaxChannels)
        return Status::Fail(kErrBadFormat, "IMA ADPCM takes 1 to 18 channels.");
    // m_Held is interleaved by the first count, so another one would mix up the channels.
    if (m_Channels != 0 && channels != m_Channels)
        return Status::Fail(kErrBadBlock, "The channel count changed within the stream.");
    m_Channels = channels;
    m_Held.insert(m_Held.end(), samples, samples + frames * size_t(channels));
    while (m_Held.size() >= size_t(kFramesPerBlock) * size_t(channels)) EncodeBlock(kFramesPerBlock, out);
    return Status::Ok();
}

Status AudioCompressImaAdpcm::EndEncode(std::vector<uint8_t>* out)
{
    if (m_Channels == 0 || m_Held.empty()) return Status::Ok();
    // A short last block of whole groups of eight, the last frame repeated to fill the group.
    const size_t held = m_Held.size() / size_t(m_Channels);
    // 10 held frames become 1 + 16 = 17, 9 stay 9, and a single frame makes a block of headers
    // alone.
    const size_t frames = 1 + (held - 1 + 7) / 8 * 8;
    // Copied first, because m_Held may reallocate while it grows.
    const std::vector<int16_t> last(m_Held.end() - m_Channels, m_Held.end());
    while (m_Held.size() < frames * size_t(m_Channels)) m_Held.insert(m_Held.end(), last.begin(), last.end());
    EncodeBlock(frames, out);
    return Status::Ok();
}

Status AudioCompressImaAdpcm::DecodeBlock(const uint8_t* block, size_t size, std::vector<int16_t>* out)
{
    const int ch = m_Channels;
    const size_t header = size_t(4 * ch);
    // Too short for the headers: the rest is dropped without an error and gives no samples.
    if (size < header) return Status::Ok();
    // A group takes 4 bytes per channel, as much as the headers do: 256 bytes in mono give 252 / 4
    // = 63 groups. Bytes short of a group are ignored.
    const size_t groups = (size - header) / header;
    const size_t frames = 1 + groups * 8;
    const size_t at = out->size();
    out->resize(at + frames * size_t(ch));
    int16_t* pcm = out->data() + at;
    for (int c = 0; c < ch; ++c) {
        const uint8_t* h = block + 4 * c;
        // A larger index would read past the end of kStepTable.
        if (h[2] > 88) return Status::Fail(kErrBadBlock, "An IMA ADPCM block has a step index above 88.");
        m_State[c].predictor = int16_t(GetLE16(h));
        m_State[c].index = h[2];
        pcm[c] = int16_t(m_State[c].predictor);
    }
    const uint8_t* p = block + header;
    for (size_t g = 0; g < groups; ++g)
        for (int c = 0; c < ch; ++c)
            for (size_t k = 0; k < 8; k += 2) {
                const uint8_t b = *p++;
                const size_t f = 1 + g * 8 + k;
                pcm[f * size_t(ch) + size_t(c)] = int16_t(Expand(m_State[c], b & 0x0F));
                pcm[(f + 1) * size_t(ch) + size_t(c)] = int16_t(Expand(m_State[c], b >> 4));
            }
    return Status::Ok();
}

Status AudioCompressImaAdpcm::Decode(int, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out)
{
    if (channels < 1 || channels > kMaxChannels)
        return Status::Fail(kErrBadFormat, "IMA ADPCM takes 1 to 18 channels.");
    m_Channels = channels;
    m_Bytes.insert(m_Bytes.end(), data, data + size);
    // Chunks need not match blocks: in stereo, 1000 bytes give one block of 512 and leave 488 for
    // the next call.
    const size_t block = size_t(kBlockBytesPerChannel) * size_t(channels);
    size_t used = 0;
    for (; used + block <= m_Bytes.size(); used += block) {
        const Status st = DecodeBlock(m_Bytes.data() + used, block, out);
        if (!st) return st;
    }
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + long(used));
    return Status::Ok();
}

Status AudioCompressImaAdpcm::EndDecode(int, int channels, std::vector<int16_t>* out)
{
    if (m_Bytes.empty()) return Status::Ok();
    m_Channels = channels;
    // Decode has taken the whole blocks, so this is a shorter last one, and DecodeBlock works out
    // its frame count from the size.
    const Status st = DecodeBlock(m_Bytes.data(), m_Bytes.size(), out);
    m_Bytes.clear();
    return st;
}

}  // namespace suitefiles
