/*
 * Derives from the control's state what playback sends to the output, and carries out the opening
 * and sending. PlayRange and BlockBytes bound what StartPlaybackBuffer reads, WritePcmHeader
 * describes the resulting samples, and SendBlock passes them on. OpenPlayer and SendBlock share
 * one recovery: when the output refuses, they store the fallback rate and size in the control's
 * play format and open again with the mask from PlayChannelMask.
 */
#include "wavepane/view/PlaybackSteps.h"

#include "platform/com/ByteOrder.h"
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Device.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Recorder.h"

#include <algorithm>
#include <string>

namespace wavepane::playback {

namespace {

constexpr LONG kDefaultBufferMs = 100;

}  // namespace

bool InPreview(const CAudioEditor3& e) { return e.PreviewMode() != 0 && e.Status() >= kFirstOperation; }

CAudioEditor3Playback* PlaybackOf(const CAudioEditor3& e) { return e.PlaybackObject(); }

CAudioEditor3Device* PlayerDevice(const CAudioEditor3& e)
{
    return e.PlaybackObject() ? e.PlaybackObject()->m_DeviceObj : nullptr;
}

CAudioEditor3Device* RecorderDevice(const CAudioEditor3& e)
{
    return e.RecorderObject() ? e.RecorderObject()->m_DeviceObj : nullptr;
}

int BytesPerSample(const CAudioEditor3& e) { return e.SampleSize() / 8; }

int BytesPerFrame(const CAudioEditor3& e) { return BytesPerSample(e) * e.Channels(); }

bool IsOperationChannel(const CAudioEditor3& e, int channel)
{
    return e.ChannelsObject() && channel >= 0 && channel < CAudioEditor3::kMaxChannels &&
           e.ChannelsObject()->m_OperationFlags[channel] != 0;
}

int OperationChannels(const CAudioEditor3& e)
{
    int k = 0;
    for (int c = 0; c < e.Channels() && c < CAudioEditor3::kMaxChannels; ++c) k += IsOperationChannel(e, c) ? 1 : 0;
    return k;
}

uint64_t BlockBytes(const CAudioEditor3& e)
{
    const CAudioEditor3Device* device = PlayerDevice(e);
    const int64_t ms = device ? std::max<LONG>(device->m_BufferSize, 1) : kDefaultBufferMs;
    // Dividing before multiplying by the frame size keeps the result in whole frames: 100 ms at
    // 11025 Hz gives 1102 frames, so 4408 bytes for 16-bit stereo.
    return uint64_t(ms * int64_t(e.SampleRate()) / 1000) * uint64_t(std::max(BytesPerFrame(e), 0));
}

uint64_t AlignDown(const CAudioEditor3& e, uint64_t bytes)
{
    // The lower limit of 1 avoids a division by zero when there is no frame size.
    const uint64_t bpf = uint64_t(std::max(BytesPerFrame(e), 1));
    return bytes / bpf * bpf;
}

Range PlayRange(const CAudioEditor3& e, const CUndoRecord& r)
{
    const CAudioEditor3Playback* pb = PlaybackOf(e);
    const int z = r.m_ZoomLevel;
    Range range;
    if (pb && pb->m_PlayType == kPlayDocument) {
        range.end = r.m_DataBytes;
    } else {
        // Both ends are limited to the data, and the end is never before the start, so callers can
        // subtract them unsigned. Loop play uses this branch too.
        range.start = std::min(r.m_SelStart[z], r.m_DataBytes);
        range.end = r.m_Selected ? std::min(r.m_SelEnd[z], r.m_DataBytes) : r.m_DataBytes;
        range.end = std::max(range.end, range.start);
    }
    return range;
}

LONG PlayChannelMask(const CAudioEditor3& e)
{
    if (!InPreview(e)) return e.OperationMask();
    const CAudioEditor3Playback* pb = PlaybackOf(e);
    const int k = OperationChannels(e);
    // A preview in mode 2 with stereo on numbers its channels from the first bit, whichever
    // document channels take part: mask 1 for one, 3 for two.
    if (e.PreviewMode() == 2 && pb && pb->m_StereoMode && (k == 1 || k == 2)) return k == 2 ? 3 : 1;
    return e.ChannelsMask();
}

void WritePcmHeader(BYTE* at, int channels, int rate, int bits)
{
    PutBlockHeader(at, WAVE_FORMAT_PCM, unsigned(channels), uint32_t(rate), unsigned(bits));
}

void ShowDeviceError(HRESULT hr)
{
    std::string text;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        info->GetDescription(&description);
        text = BstrToUtf8(description);
        SysFreeString(description);
    }
    if (text.empty()) {
        char code[64];
        std::snprintf(code, sizeof code, "The sound device cannot be opened (0x%08X).", unsigned(hr));
        text = code;
    }
    CAudioEditor3::ShowError(text.c_str());
    // GetErrorInfo took the object off the thread, so it is put back for later callers.
    // SetErrorInfo holds its own reference, which is why ours is released afterwards.
    SetErrorInfo(0, info);
    if (info) info->Release();
}

void CentreView(CAudioEditor3& e, CUndoRecord& r, uint64_t position)
{
    const int z = r.m_ZoomLevel;
    const uint64_t L = r.m_ViewEnd[z] - std::min(r.m_ViewStart[z], r.m_ViewEnd[z]);
    // Signed arithmetic, because the start can fall before 0. For a view of 400 bytes in 1000
    // bytes of data, position 950 gives 750, which would end at 1150, so the start moves back to
    // 600; position 100 gives -100 and ends up at 0.
    int64_t start = int64_t(position) - int64_t(L / 2);
    if (uint64_t(std::max<int64_t>(start, 0)) + L > e.DataBytes()) start = int64_t(e.DataBytes()) - int64_t(L);
    start = AlignDown(e, uint64_t(std::max<int64_t>(start, 0)));
    if (e.SetViewRange(uint64_t(start), uint64_t(start) + L)) e.InvalidateView();
}

}  // namespace wavepane::playback

using namespace wavepane::playback;

HRESULT CAudioEditor3::OpenPlayer()
{
    COutputSelector* out = Output();
    if (!out) return E_POINTER;
    const LONG mask = PlayChannelMask(*this);
    HRESULT hr = out->OpenDevice(m_PlaySampleRate, m_PlayChannels, m_PlaySampleSize, mask);
    if (SUCCEEDED(hr)) return hr;
    // The fallback is stored in the members so that the control's play format matches what is
    // opened; the channel count and mask stay as they were.
    m_PlaySampleRate = kFallbackRate;
    m_PlaySampleSize = kFallbackBits;
    return out->OpenDevice(kFallbackRate, m_PlayChannels, kFallbackBits, mask);
}

// The array stays with the caller, as StartPlaybackBuffer destroys it after this returns. A block
// counts as sent once the output accepts it, on the first or the second try.
HRESULT CAudioEditor3::SendBlock(SAFEARRAY** block)
{
    COutputSelector* out = Output();
    if (!out) return E_POINTER;
    HRESULT hr = out->PlayArray(block);
    if (SUCCEEDED(hr)) {
        ++m_BlocksSent;
        return hr;
    }
    m_PlaySampleRate = kFallbackRate;
    m_PlaySampleSize = kFallbackBits;
    // The player is closed before it is opened in the fallback format, and then the same block is
    // offered once more.
    out->CloseDevice();
    hr = out->OpenDevice(kFallbackRate, m_PlayChannels, kFallbackBits, PlayChannelMask(*this));
    if (SUCCEEDED(hr)) hr = out->PlayArray(block);
    if (SUCCEEDED(hr)) ++m_BlocksSent;
    // A device that takes nothing more would leave playback running without an end.
    if (FAILED(hr)) Stop();
    return hr;
}
