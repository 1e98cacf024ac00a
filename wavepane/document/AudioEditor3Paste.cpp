// Paste: the internal clipboard file or a decoded audio file in place of the selection (or at the
// cursor), as one undoable edit.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/ClipboardFileSource.h"
#include "wavepane/document/DecodedFileSource.h"
#include "wavepane/pcm/SampleIo.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wavepane;
using PCM_CODEC::CSampleIo;

namespace {

// The first `frames` frames of the pasted block fade in from the old audio: w = sin(i pi / 2N).
void CrossFade(BYTE* pasted, const BYTE* old, int64_t frames, int channels, int bits)
{
    // Weight w runs from 0 at the first frame to just under 1 at the last, so the fade starts as
    // pure old audio and runs into the untouched frame after it. With 4 frames, i = 2 gives w =
    // 0.707: 0.293 of the old sample plus 0.707 of the pasted one. With no frames the loop, and so
    // its division, is skipped.
    const int bytes = bits / 8;
    for (int64_t i = 0; i < frames; ++i) {
        const double w = std::sin(double(i) * M_PI / (2.0 * double(frames)));
        for (int c = 0; c < channels; ++c) {
            const size_t at = size_t((i * channels + c) * bytes);
            const double v = (1.0 - w) * CSampleIo::Read(old + at, bits) + w * CSampleIo::Read(pasted + at, bits);
            CSampleIo::Write(pasted + at, bits, v);
        }
    }
}

// Caps part at 1 and cuts the fraction off: at scale 70, 0.5 gives 35 and 1.2 gives 70.
int64_t Percent(double part, int scale) { return int64_t(std::trunc(std::min(1.0, part) * scale)); }

}  // namespace

// ---- Paste -----------------------------------------------------------------------------------

int CAudioEditor3::PasteClipboardFile()
{
    CUndoRecord* r = CurrentRecord();
    const int z = r->m_ZoomLevel;
    // Both ends are byte offsets held to the data; an end before the start becomes an empty range
    // at S.
    const uint64_t S = std::min(r->m_SelStart[z], r->m_DataBytes);
    const uint64_t E = std::max(S, std::min(r->m_SelEnd[z], r->m_DataBytes));
    m_ProgressScale = 70;

    CClipboardFileSource clip;
    const int opened = clip.Open(BstrToUtf8(m_ClipboardFile));
    if (opened != 0) return opened;
    const uint64_t frame = uint64_t(m_BlockAlign);
    const uint64_t B = frame * uint64_t(m_SampleRate);
    // Block length in bytes, as a share of the one-second length B. At 44100 Hz with 4-byte frames
    // B is 176400; 25 ms gives 4410, cut to 4408 to be whole frames. MulDiv's -1 on overflow
    // becomes 0, and 0 or a length that covers the whole clip falls back to B.
    uint64_t b = uint64_t(std::max(MulDiv(m_BlockMilliseconds, int(std::min<uint64_t>(B, INT32_MAX)), 1000), 0));
    b -= b % frame;
    if (b == 0 || b >= clip.Size()) b = B;

    CAudioTempFile target, source;
    // A false return without a recorded failure gives 0, the success code.
    if (!BeginEdit(target, source, kStatusPaste)) return LastEditFailed() ? kErrMemory : 0;
    // If this fails the loop is skipped, yet the edit is still committed with the old audio
    // carried on from S, and the last return gives the error.
    const bool buffers = clip.SetTarget(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask, b);
    m_Status = kStatusPaste;

    // The old audio at the selection start that the first pasted frames fade in from.
    std::vector<BYTE> old;
    int64_t smoothFrames = 0;
    if (buffers && m_SmoothEnabled) {
        smoothFrames = std::max(MulDiv(m_SampleRate, std::max(m_SmoothTime, 0), 1000), 0);
        old.resize(size_t(smoothFrames) * frame);
        // This read moves the source on; the later Seek repositions it. A short read shortens the
        // fade: at 4 bytes a frame, 1000 bytes leave 250 frames.
        const int got = old.empty() ? 0 : source.Read(old.data(), old.size());
        smoothFrames = got > 0 ? got / int64_t(frame) : 0;
    }

    std::vector<BYTE> block;
    bool first = true;
    // Next gives a negative count on error and 0 at the end of the clip. A status of 0 ends the
    // loop early, and the blocks written so far still go on to CommitEdit.
    while (buffers && m_Status != 0) {
        block.clear();
        const int64_t n = clip.Next(block);
        if (n < 0) {
            EditFailed(target, source);
            return clip.Error();
        }
        if (n == 0) break;
        // Only the first block is faded, and only if it covers the whole fade.
        if (first && smoothFrames > 0 && uint64_t(n) >= uint64_t(smoothFrames) * frame)
            CrossFade(block.data(), old.data(), smoothFrames, m_Channels, m_SampleSize);
        first = false;
        if (!target.Write(block.data(), uint64_t(n))) {
            EditFailed(target, source);
            return kErrMemory;
        }
        // Progress counts both streams: source at 3 of 8 MB and clip at 2 of 2 MB give 0.5,
        // reported as 35. The max prevents a division by zero when both are empty.
        const double part = double(source.m_Position + clip.Position()) /
                            double(std::max<uint64_t>(source.m_DataSize + clip.Size(), 1));
        Fire_BlockOperation(LONG(Percent(part, m_ProgressScale)));
        // A status of 0 set during the event has to be seen before the next line puts kStatusPaste
        // back, or the request to end would be lost.
        if (m_Status == 0) break;
        m_Status = kStatusPaste;
    }
    m_Status = 0;
    // A selection is replaced; at a cursor the old audio continues there, smoothing region
    // included. Without buffers nothing was pasted and nothing goes.
    if (!source.Seek(r->m_Selected && buffers ? E : S)) {
        EditFailed(target, source);
        return kErrMemory;
    }
    // Set only after the Seek, whose target depends on the old value: set earlier, a paste at a
    // cursor would resume at E instead of S.
    r->m_Selected = 1;
    if (!CommitEdit(target, source, kStatusPaste)) return LastEditFailed() ? kErrMemory : 0;
    return buffers ? 0 : kErrMemory;
}

STDMETHODIMP CAudioEditor3::Paste()
{
    if (Busy() || !HasDocument()) return S_OK;
    return ComBoundary([&] { return ReportEditorError(PasteClipboardFile()); });
}

// ---- Paste from a file -------------------------------------------------------------------------

HRESULT CAudioEditor3::OpenPasteFile(BSTR FileName, bool rawSettings, CComPtr<IAudioInfo>& info)
{
    const int kind = GetFileKind(BstrToUtf8(FileName));
    HRESULT hr = EnsureAudioFile();
    if (FAILED(hr)) return hr;
    if (kind == 1 && !PrepareWma(m_pAudioFile)) {
        Fire_EndOperation();
        return kHrFileFormat;
    }
    // The document's own format is used for the raw file and has to be set before OpenRead.
    if (kind == 2 && rawSettings) {
        if (m_RawCompressType != 0)
            m_pAudioFile->SetRawFormat(m_RawCompressType, m_SampleRate, m_Channels);
        else
            m_pAudioFile->SetRawPCM(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask, 1);
    }
    hr = m_pAudioFile->OpenRead(FileName);
    if (FAILED(hr)) return hr;
    // The file is open by now and the caller's CloseFile guard does not exist yet, so this exit
    // closes it here.
    if (FAILED(m_pAudioFile->get_AudioInfo(&info)) || !info) {
        m_pAudioFile->Close();
        return ReportEditorError(kErrFileFormat);
    }
    LONG rate = 0, bits = 0, channels = 0, mask = 0;
    info->get_SampleRate(&rate);
    info->get_BitsPerSample(&bits);
    info->get_Channels(&channels);
    info->get_ChannelsMask(&mask);
    const bool same = rate == m_SampleRate && channels == m_Channels && bits == m_SampleSize &&
                      CClipboardFileSource::EffectiveMask(channels, mask) ==
                          CClipboardFileSource::EffectiveMask(m_Channels, m_ChannelsMask);
    if (!same) {
        m_pAudioFile->SetAdditionalParam(CComBSTR("AudioArrayEnabled"), CComVariant(true));
        m_pAudioFile->SetAdditionalParam(CComBSTR("AudioArrayChannels"), CComVariant(LONG(m_Channels)));
        m_pAudioFile->SetAdditionalParam(CComBSTR("AudioArraySampleRate"), CComVariant(LONG(m_SampleRate)));
        m_pAudioFile->SetAdditionalParam(CComBSTR("AudioArraySampleSize"), CComVariant(LONG(m_SampleSize)));
        m_pAudioFile->SetAdditionalParam(CComBSTR("AudioArrayChannelsMask"), CComVariant(LONG(m_ChannelsMask)));
    }
    return S_OK;
}

HRESULT CAudioEditor3::PasteDecodedFile(BSTR FileName)
{
    CUndoRecord* r = CurrentRecord();
    const int z = r->m_ZoomLevel;
    const uint64_t E = std::min(r->m_SelEnd[z], r->m_DataBytes);
    m_ProgressScale = 70;
    CComPtr<IAudioInfo> info;
    HRESULT hr = OpenPasteFile(FileName, true, info);
    if (hr != S_OK) return hr;
    LONG fileRate = 0;
    info->get_SampleRate(&fileRate);
    CDecodedFileSource decoded(m_pAudioFile, info, fileRate, m_SampleRate, m_Channels, m_SampleSize);
    // Runs on each return below and, being declared later, before decoded is destroyed. It
    // releases info before closing the file; the reference clears the outer pointer, so info is
    // not released twice.
    struct CloseFile {
        CComPtr<IAudioInfo>& info;
        IAudioFile3* file;
        ~CloseFile()
        {
            info.Release();
            file->Close();
        }
    } close{info, m_pAudioFile};

    CAudioTempFile target, source;
    if (!BeginEdit(target, source, kStatusPasteFile)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
    m_Status = kStatusPasteFile;
    std::vector<BYTE> block;
    while (m_Status != 0) {
        block.clear();
        const int64_t n = decoded.Next(block);
        if (n < 0) {
            EditFailed(target, source);
            return ReportEditorError(decoded.Error());
        }
        if (n == 0) break;
        if (!target.Write(block.data(), uint64_t(n))) {
            EditFailed(target, source);
            return ReportEditorError(kErrMemory);
        }
        Fire_BlockOperation(LONG(Percent(decoded.Progress(), m_ProgressScale)));
        if (m_Status == 0) break;
        m_Status = kStatusPasteFile;
    }
    m_Status = 0;
    // Old audio resumes at the selection end, or at the start if that lies further on: start 8000
    // and end 4000 resume at 8000.
    if (!source.Seek(std::max(E, std::min(r->m_SelStart[z], r->m_DataBytes)))) {
        EditFailed(target, source);
        return ReportEditorError(kErrMemory);
    }
    r->m_Selected = 1;
    if (!CommitEdit(target, source, kStatusPasteFile)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::PasteFromFile(BSTR FileName)
{
    if (Busy() || !HasDocument()) return S_OK;
    return ComBoundary([&] { return PasteDecodedFile(FileName); });
}
