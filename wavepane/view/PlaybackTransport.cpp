// Play, Pause, Continue and Stop, and the player's position and end events.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Device.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/PreviewCodes.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cmath>

using namespace wavepane::playback;

namespace {

// A running preview keeps its operation's code in m_Status, so these values are compared with the
// status directly.
enum PreviewCode : int {
    kFFTFilter = wavepane::kCodeFFTFilter,
    kEqualizer = wavepane::kCodeEqualizer,
    kNoiseRemove = wavepane::kCodeNoiseRemove,
    kFirstGenerator = wavepane::kCodeGenerateSilence,
    kLastGenerator = wavepane::kCodeGenerateDTMFSignal,
    kBatchProcess = wavepane::kCodeBatchProcess,
};
constexpr LONG kPreviewBufferMs = 100;
constexpr LONG kLongPreviewBufferMs = 300;
// Fills that give no output yet (look-ahead effects) are retried this often when playback starts.
constexpr int kLookAheadRetries = 50;

bool NeedsLookAhead(int status) { return status == kFFTFilter || status == kNoiseRemove; }

}  // namespace

COutputSelector* CAudioEditor3::Output() const { return m_PlaybackObj ? &m_PlaybackObj->m_Output : nullptr; }

CInputSelector* CAudioEditor3::Input() const { return m_RecorderObj ? &m_RecorderObj->m_Input : nullptr; }

// A paused playback is resumed instead of started, and both arguments are then ignored: the play
// type and list of the first call stay in force.
STDMETHODIMP CAudioEditor3::Play(LONG PlayType, LONG MarkersPlayList)
{
    if (m_Status == kPaused) {
        Continue();
        return S_OK;
    }
    // A preview arrives here with its operation's code as the status, so a busy status is turned
    // away only when no preview mode is set.
    if (m_Status != kIdle && m_PreviewMode == 0) return S_OK;
    CUndoRecord* r = CurrentRecord();
    CAudioEditor3Playback* pb = m_PlaybackObj;
    CAudioEditor3Device* device = PlayerDevice(*this);
    if (!r || !pb || !device) return S_OK;
    // A generator's preview may start on an empty document; other playback needs data.
    if (m_DataBytes == 0 && !(m_Status >= kFirstGenerator && m_Status <= kLastGenerator)) return S_OK;
    CComPtr<IAudioEditor3> keep(this);
    return ComBoundary([&]() -> HRESULT {
        const bool preview = InPreview(*this);
        // A preview that cannot play ends as Stop ends it: idle, the channel selection restored.
        auto abandon = [&](HRESULT hr) {
            if (preview) Stop();
            return hr;
        };
        pb->m_PlayType = PlayType;
        pb->m_MarkersPlayList = MarkersPlayList;
        // Saved before a preview forces the direction forward, since both Stop and the failure
        // path below restore it from here.
        m_SavedDirection = pb->m_Direction;
        if (preview) pb->m_Direction = kForward;
        const bool backward = pb->m_Direction == kBackward;
        const int z = r->m_ZoomLevel;
        const uint64_t S0 = r->m_SelStart[z], S1 = r->m_SelEnd[z];
        const uint64_t V0 = r->m_ViewStart[z], V1 = r->m_ViewEnd[z];
        // Playback does not start when the selection lies wholly beyond the view on the side it
        // would move towards; when it lies on the other side, the view is brought to it first.
        if (backward ? S1 < V0 : S0 > V1) return abandon(S_OK);
        if (backward ? S0 > V1 : S0 < V0) CentreView(*this, *r, S0);

        r->m_StreamPos = r->m_CurrentPos = S0;
        m_PlayCursorX = m_AnchorX + 1;
        Output()->CloseDevice();

        m_PlaySampleRate = m_SampleRate;
        m_PlaySampleSize = m_SampleSize;
        m_PlayChannels = OperationChannels(*this);
        if (preview) {
            // A preview plays all the document's channels unless its mode is 2, stereo mode is on
            // and one or two operation channels are chosen.
            if (!(m_PreviewMode == 2 && pb->m_StereoMode && (m_PlayChannels == 1 || m_PlayChannels == 2)))
                m_PlayChannels = m_Channels;
            const bool longBuffer = m_Status == kEqualizer || m_Status == kNoiseRemove || m_Status == kBatchProcess;
            device->m_BufferSize = longBuffer ? kLongPreviewBufferMs : kPreviewBufferMs;
            Output()->SetBufferLength(device->m_BufferSize);
        }
        const HRESULT opened = OpenPlayer();
        if (FAILED(opened)) {
            ShowDeviceError(opened);
            // Stop restores the direction only for a preview, so ordinary playback needs this line
            // when the device fails to open.
            pb->m_Direction = m_SavedDirection;
            return abandon(opened);
        }

        // The view is read again because CentreView may have moved it. Its length is kept: with a
        // view of 1000 to 5000, a forward start at 600 gives 600 to 4600, and a backward start at
        // 9000 gives 5000 to 9000.
        const uint64_t L = r->m_ViewEnd[z] - std::min(r->m_ViewStart[z], r->m_ViewEnd[z]);
        if (!backward && S0 < r->m_ViewStart[z]) {
            SetViewRange(S0, S0 + L);
            RedrawCursorAndSelection();
        } else if (backward && S1 > r->m_ViewEnd[z]) {
            SetViewRange(S1 - std::min(S1, L), S1);
            RedrawCursorAndSelection();
        }
        // Backward playback begins at the end of the selection, capped to the data and rounded
        // down to a whole frame.
        r->m_StreamPos = r->m_CurrentPos = backward ? AlignDown(*this, std::min(S1, m_DataBytes)) : S0;
        m_LastDevicePosition = 0;
        m_SmoothingMode = 1;
        // A preview keeps its operation code as the status: NeedsLookAhead reads it below and Stop
        // uses it to reach its preview branch.
        if (!preview) m_Status = kPlaying;

        // Compared after the loop to learn whether the fills sent any block at all.
        const uint64_t sent = m_BlocksSent;
        const int count = std::max<LONG>(device->m_BufferCount, 1);
        for (int i = 0; i < count; ++i) {
            if (!preview) {
                StartPlaybackBuffer();
                continue;
            }
            HRESULT filled = FillPlaybackBuffer();
            // The result 8 stands for a fill without output. The first call plus the retries make
            // at most 51 attempts for each buffer.
            for (int retry = 0; filled == 8 && NeedsLookAhead(m_Status) && retry < kLookAheadRetries; ++retry)
                filled = FillPlaybackBuffer();
        }
        // Nothing to play (the cursor at the end): no request would ever come to end it.
        if (m_Status != kIdle && m_BlocksSent == sent) Stop();
        return S_OK;
    });
}

// Pausing closes the device but leaves the position in the undo record, from where Resume reopens
// and goes on. A preview has neither of these statuses, so it is not paused.
STDMETHODIMP CAudioEditor3::Pause()
{
    if (m_Status == kPlaying) {
        if (COutputSelector* out = Output()) out->CloseDevice();
        m_Status = kPaused;
    } else if (m_Status == kRecording) {
        if (CInputSelector* in = Input()) in->CloseDevice();
        m_Status = kRecordPaused;
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3::Continue()
{
    CComPtr<IAudioEditor3> keep(this);
    return ComBoundary([&] { return Resume(); });
}

// Both branches go idle while the device opens and take their running status only after success.
// On failure the paused status is put back first, because Stop chooses its ending by status and
// would skip it when idle.
HRESULT CAudioEditor3::Resume()
{
    CUndoRecord* r = CurrentRecord();
    if (m_Status == kPaused && r && Output()) {
        m_Status = kIdle;
        // The format comes from what Play stored, which can differ from the document's, for
        // instance in the number of channels.
        HRESULT hr = Output()->OpenDevice(m_PlaySampleRate, m_PlayChannels, m_PlaySampleSize, m_OperationMask);
        if (FAILED(hr)) {
            ShowDeviceError(hr);
            m_Status = kPaused;  // Stop ends the playback as a paused one
            Stop();
            return hr;
        }
        // Playback resumes at the cursor's frame.
        r->m_CurrentPos = AlignDown(*this, r->m_CurrentPos);
        r->m_StreamPos = r->m_CurrentPos;
        const int z = r->m_ZoomLevel;
        if (r->m_SelStart[z] < r->m_ViewStart[z])
            SetViewRange(r->m_SelStart[z], r->m_SelStart[z] + r->m_ViewEnd[z] - r->m_ViewStart[z]);
        m_Status = kPlaying;
        // Position events are turned into differences, so the count restarts with the reopened
        // device while m_CurrentPos carries on.
        m_LastDevicePosition = 0;
        for (int i = 0; i < 3; ++i) StartPlaybackBuffer();
    } else if (m_Status == kRecordPaused && Input()) {
        m_Status = kIdle;
        HRESULT hr = Input()->OpenDevice(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
        if (FAILED(hr)) {
            ShowDeviceError(hr);
            // With this status Stop goes through EndRecording, which rebuilds the overview and
            // shows the whole document.
            m_Status = kRecordPaused;
            Stop();
            return hr;
        }
        m_LastDevicePosition = 0;
        m_Status = kRecording;
    }
    return S_OK;
}

// Both devices are closed before the status is examined, so the ending steps run with no device
// open. An idle editor gets no end event.
STDMETHODIMP CAudioEditor3::Stop()
{
    CComPtr<IAudioEditor3> keep(this);
    return ComBoundary([&]() -> HRESULT {
        if (COutputSelector* out = Output()) out->CloseDevice();
        if (CInputSelector* in = Input()) in->CloseDevice();
        m_StopRequest = 1;
        if (m_Status == kPlaying || m_Status == kPaused) {
            m_Status = kIdle;
            m_SmoothingMode = 2;
            RedrawCursorAndSelection();
            Fire_EndPlay();
        } else if (m_Status == kRecording || m_Status == kRecordPaused) {
            EndRecording();
        } else if (m_PreviewMode != 0 && m_Status != kIdle) {
            // EndPreview runs while the preview mode and the operation code are still set; they
            // are cleared only afterwards.
            wavepane::preview::EndPreview(*this);
            if (CAudioEditor3Playback* pb = m_PlaybackObj) pb->m_Direction = m_SavedDirection;
            m_PreviewMode = 0;
            m_Status = kIdle;
            Fire_EndOperation();
        }
        m_Status = kIdle;
        return S_OK;
    });
}

void CAudioEditor3::OnPlayerEnd()
{
    if (m_Status == kIdle) return;
    CAudioEditor3Playback* pb = m_PlaybackObj;
    // Type, list and preview state are read before Stop, which clears the preview mode and fires
    // events whose handlers may change the rest.
    const LONG type = pb ? pb->m_PlayType : 0;
    const LONG list = pb ? pb->m_MarkersPlayList : 0;
    const bool preview = InPreview(*this);
    Stop();
    if (type == kPlayLoop && !preview) Play(kPlayLoop, list);
}

void CAudioEditor3::OnPlayPosition(int64_t position)
{
    if (m_Status != kPlaying && m_Status != kPaused) return;
    CUndoRecord* r = CurrentRecord();
    CAudioEditor3Playback* pb = m_PlaybackObj;
    if (!r || !pb) return;
    m_Status = kPlaying;
    const Range range = PlayRange(*this, *r);
    // The device counts in 32 bits: the difference survives a wrap.
    const uint32_t d = uint32_t(position) - uint32_t(m_LastDevicePosition);
    m_LastDevicePosition = position;
    // Device frames become document bytes. With a 44100 Hz document played at 22050 Hz and 4 bytes
    // a frame, 1000 device frames are 8000 bytes; a speed of 150 percent makes that 12000.
    double bytes = double(m_SampleRate) / double(std::max(m_PlaySampleRate, 1)) * double(d) * BytesPerFrame(*this);
    // At another speed each device frame stands for SpeedPercent / 100 document frames.
    if (pb->m_SpeedEnabled && pb->m_SpeedPercent > 0) bytes = std::ceil(std::trunc(bytes) * pb->m_SpeedPercent / 100.0);
    const uint64_t moved = AlignDown(*this, uint64_t(std::max(0.0, std::trunc(bytes))));
    const bool backward = pb->m_Direction == kBackward;
    // The backward step is limited to the position itself, which is unsigned and would otherwise
    // wrap below zero.
    if (backward)
        r->m_CurrentPos -= std::min(r->m_CurrentPos, moved);
    else
        r->m_CurrentPos += moved;

    if (pb->m_MarkersPlayList > 0 && m_MarkersObj) {
        // The search may move the position on to a region of the list. When it finds none, the
        // position jumps to the end in the playing direction, so the atEnd test below holds.
        int64_t at = int64_t(r->m_CurrentPos), length = BytesPerFrame(*this);
        if (m_MarkersObj->m_Cache.FindPlayListRegion(pb->m_MarkersPlayList, at, length,
                                                     backward ? 0 : int64_t(range.end), backward ? 2 : 1))
            r->m_CurrentPos = uint64_t(std::max<int64_t>(at, 0));
        else
            r->m_CurrentPos = backward ? 0 : range.end;
    }

    const int z = r->m_ZoomLevel;
    const bool outOfView = backward ? r->m_CurrentPos < r->m_ViewStart[z] : r->m_CurrentPos > r->m_ViewEnd[z];
    const bool atEnd = backward ? r->m_CurrentPos <= range.start : r->m_CurrentPos >= range.end;
    if (pb->m_PlayType == kPlaySelection && atEnd) {
        Stop();
        return;
    }
    if (pb->m_PlayType == kPlayLoop && atEnd) {
        Output()->CloseDevice();
        // Play refuses a busy status, so the loop goes idle before it starts the next pass. No
        // EndPlay event is fired in between, unlike the restart in OnPlayerEnd.
        m_Status = kIdle;
        Play(pb->m_PlayType, pb->m_MarkersPlayList);
        return;
    }
    if (outOfView) CentreView(*this, *r, r->m_CurrentPos);
    m_PlayCursorX = PositionToPixel(r->m_CurrentPos);
    RedrawCursorAndSelection();
    Fire_ChangePlayPosition();
}
