// The blocks of normal playback: read from the document at the stream position, reduced to the
// channels taking part, resampled for another speed, reversed for backward play, handed over.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/pcm/PcmConvert.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace wavepane::playback;

namespace {

// Keeps the samples of the channels taking part, frame by frame: `frames` frames of `channels`
// samples of `bps` bytes in place, packed to k samples a frame.
void KeepOperationChannels(const CAudioEditor3& e, std::vector<BYTE>& data, size_t frames)
{
    const size_t bps = size_t(BytesPerSample(e)), from = bps * size_t(e.Channels());
    size_t to = 0;
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < e.Channels(); ++c)
            if (IsOperationChannel(e, c)) {
                std::memmove(data.data() + to, data.data() + f * from + size_t(c) * bps, bps);
                to += bps;
            }
    data.resize(to);
}

void ReverseFrames(std::vector<BYTE>& data, size_t frameBytes)
{
    const size_t frames = data.size() / frameBytes;
    for (size_t a = 0, b = frames; a + 1 < b; ++a, --b)
        std::swap_ranges(data.begin() + std::ptrdiff_t(a * frameBytes),
                         data.begin() + std::ptrdiff_t((a + 1) * frameBytes),
                         data.begin() + std::ptrdiff_t((b - 1) * frameBytes));
}

// The block at another speed: resampled to rate × 100 / percent and played at the document's
// rate, so 50 % plays twice as long at half the pitch.
bool ChangeSpeed(const CAudioEditor3& e, int k, double percent, std::vector<BYTE>& data)
{
    PCM_CODEC::CPcmConvert convert;
    convert.SetInputFormat(e.SampleRate(), k, e.SampleSize(), 0);
    convert.SetOutputFormat(int(double(e.SampleRate()) * 100.0 / percent), k, e.SampleSize(), 0);
    convert.Prepare();
    uint8_t* output = nullptr;
    int64_t outBytes = 0;
    convert.Convert(data.data(), &output, int64_t(data.size()), &outBytes);
    if (!output) return false;
    const size_t frameBytes = size_t(k) * size_t(BytesPerSample(e));
    outBytes = outBytes / int64_t(frameBytes) * int64_t(frameBytes);
    if (output != data.data()) {
        std::vector<BYTE> converted(output, output + outBytes);
        PCM_CODEC::CPcmConvert::FreeBlock(output);
        data.swap(converted);
    } else {
        data.resize(size_t(outBytes));
    }
    return true;
}

}  // namespace

void CAudioEditor3::StartPlaybackBuffer()
{
    if (m_Status != kPlaying && m_Status != kPaused) return;
    CUndoRecord* r = CurrentRecord();
    CAudioEditor3Playback* pb = m_PlaybackObj;
    if (!r || !pb || BytesPerFrame(*this) <= 0) return;
    m_Status = kPlaying;
    const Range range = PlayRange(*this, *r);
    const bool backward = pb->m_Direction == kBackward;
    const uint64_t block = std::max<uint64_t>(BlockBytes(*this), uint64_t(BytesPerFrame(*this)));
    int64_t n = backward ? int64_t(std::min(block, r->m_StreamPos - std::min(r->m_StreamPos, range.start)))
                         : int64_t(std::min(block, range.end - std::min(range.end, r->m_StreamPos)));
    if (pb->m_PlayType == kPlayLoop && n < 1) {
        // The next request starts the range again.
        r->m_StreamPos = backward ? range.end : range.start;
        return;
    }
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return;
    if (pb->m_MarkersPlayList > 0) {
        int64_t at = int64_t(r->m_StreamPos);
        if (!m_MarkersObj ||
            !m_MarkersObj->m_Cache.FindPlayListRegion(pb->m_MarkersPlayList, at, n,
                                                      int64_t(backward ? range.start : range.end), backward ? 2 : 1))
            return;
        r->m_StreamPos = uint64_t(std::max<int64_t>(at, 0));
    }
    n = int64_t(AlignDown(*this, uint64_t(std::max<int64_t>(n, 0))));
    if (n < 1) return;
    if (!file.Seek(backward ? r->m_StreamPos - uint64_t(n) : r->m_StreamPos)) return;

    std::vector<BYTE> data(static_cast<size_t>(n));
    const int got = file.Read(data.data(), uint64_t(n));
    if (got <= 0) return;
    data.resize(AlignDown(*this, uint64_t(got)));
    if (data.empty()) return;
    const size_t read = data.size();
    const int k = std::max(1, std::min(m_PlayChannels, m_Channels));
    if (k < m_Channels) KeepOperationChannels(*this, data, read / size_t(BytesPerFrame(*this)));
    if (pb->m_SpeedEnabled && pb->m_SpeedPercent != 100.0 && pb->m_SpeedPercent > 0 &&
        !ChangeSpeed(*this, k, pb->m_SpeedPercent, data))
        return;
    if (backward) ReverseFrames(data, size_t(k) * size_t(BytesPerSample(*this)));
    if (backward)
        r->m_StreamPos -= read;
    else
        r->m_StreamPos += read;
    file.Close();

    if (data.size() + kPcmHeaderBytes > 0xFFFFFFFFull) return;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, ULONG(kPcmHeaderBytes + data.size()));
    if (!array) return;
    BYTE* bytes = static_cast<BYTE*>(array->pvData);
    // The document's rate also for another speed: the player plays the resampled frames at it.
    WritePcmHeader(bytes, k, m_SampleRate, m_SampleSize);
    std::copy(data.begin(), data.end(), bytes + kPcmHeaderBytes);
    SendBlock(&array);
    SafeArrayDestroy(array);
}
