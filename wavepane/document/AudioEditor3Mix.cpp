// Mix: the internal clipboard file or a decoded audio file added on top of the document from the
// selection start, each side with its own gain, as one undoable edit of unchanged length.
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

// old = g_paste x added + g_sel x old, truncated toward zero and limited to the sample range (8-bit
// around 128, 24-bit as the top of a 32-bit value). Stops at once when `running` drops to 0.
void MixSamples(BYTE* old, const BYTE* added, uint64_t bytes, int bits, double gainSelect, double gainPaste,
                const int& running)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
    const int size = bits / 8;
    const double limit = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : 2147483647.0;
    const double low = bits == 16 ? -32768.0 : bits == 8 ? -128.0 : -2147483647.0;
    for (uint64_t at = 0; at + uint64_t(size) <= bytes && running != 0; at += uint64_t(size)) {
        const double m = gainPaste * CSampleIo::Read(added + at, bits) + gainSelect * CSampleIo::Read(old + at, bits);
        CSampleIo::Write(old + at, bits, std::clamp(m, low, limit));
    }
}

}  // namespace

int CAudioEditor3::MixFrom(CPasteSource& added, double gainSelect, double gainPaste, uint64_t end, int code)
{
    CUndoRecord* r = CurrentRecord();
    const int z = r->m_ZoomLevel;
    const uint64_t S = std::min(r->m_SelStart[z], r->m_DataBytes);
    end = std::max(S, std::min(end, r->m_DataBytes));
    CAudioTempFile target, source;
    if (!BeginEdit(target, source, code)) return LastEditFailed() ? kErrMemory : 0;
    m_Status = code;
    const uint64_t B = uint64_t(m_BlockAlign) * uint64_t(m_SampleRate);
    std::vector<BYTE> pending, old;
    size_t taken = 0;  // bytes of `pending` mixed already
    uint64_t position = S;
    int fault = 0;
    try {
        old.resize(size_t(B));
    } catch (const std::bad_alloc&) {
        fault = kErrMemory;
    }
    while (fault == 0 && m_Status != 0) {
        const uint64_t l = std::min<uint64_t>(B, end - position);
        if (l == 0) break;
        // What a decoded block holds beyond this round waits for the next one.
        if (taken == pending.size()) {
            pending.clear();
            taken = 0;
            const int64_t n = added.Next(pending);
            if (n < 0) fault = added.Error();
            if (n <= 0) break;
        }
        const uint64_t want = std::min<uint64_t>(l, pending.size() - taken);
        const int got = source.Read(old.data(), want);
        if (got < 0) fault = kErrMemory;
        if (got <= 0) break;
        MixSamples(old.data(), pending.data() + taken, uint64_t(got), m_SampleSize, gainSelect, gainPaste, m_Status);
        if (!target.Write(old.data(), uint64_t(got))) fault = kErrMemory;
        taken += size_t(got);
        position += uint64_t(got);
        const double part =
            code == kStatusMix
                ? std::min(1.0, double(source.m_Position) / double(std::max<uint64_t>(source.m_DataSize, 1)))
                : added.Progress();
        Fire_BlockOperation(LONG(std::trunc(part * m_ProgressScale)));
        if (m_Status == 0) break;
        m_Status = code;
    }
    m_Status = 0;
    if (fault != 0) {
        EditFailed(target, source);
        return fault;
    }
    // The document keeps its length: the commit sees the mixed range as the replaced one, so
    // markers and the selection stay where they are.
    const bool selected = r->m_Selected != 0;
    const uint64_t selEnd = r->m_SelEnd[z];
    r->m_SelEnd[z] = position;
    const int done = CommitEdit(target, source, code);
    r->m_SelEnd[z] = selEnd;
    if (!done) return LastEditFailed() ? kErrMemory : 0;
    CUndoRecord* cur = CurrentRecord();
    if (selected && cur->m_Selected)
        cur->m_SelEnd[cur->m_ZoomLevel] =
            std::max(cur->m_SelStart[cur->m_ZoomLevel], std::min(selEnd, cur->m_DataBytes));
    return 0;
}

HRESULT CAudioEditor3::MixClipboardFile(double gainSelect, double gainPaste)
{
    CUndoRecord* r = CurrentRecord();
    const uint64_t end = r->m_Selected ? r->m_SelEnd[r->m_ZoomLevel] : r->m_DataBytes;
    m_ProgressScale = 70;
    CClipboardFileSource clip;
    int code = clip.Open(BstrToUtf8(m_ClipboardFile));
    if (code != 0) return ReportEditorError(code);
    const uint64_t B = uint64_t(m_BlockAlign) * uint64_t(m_SampleRate);
    if (!clip.SetTarget(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask, B))
        return ReportEditorError(kErrMemory);
    return ReportEditorError(MixFrom(clip, gainSelect, gainPaste, end, kStatusMix));
}

HRESULT CAudioEditor3::MixDecodedFile(double gainSelect, BSTR FileName, double gainPaste)
{
    // As Mix: without a selection the file is mixed from the cursor to the document's end.
    CUndoRecord* r = CurrentRecord();
    const uint64_t end = r->m_Selected ? r->m_SelEnd[r->m_ZoomLevel] : r->m_DataBytes;
    m_ProgressScale = 70;
    CComPtr<IAudioInfo> info;
    HRESULT hr = OpenPasteFile(FileName, false, info);
    if (hr != S_OK) return hr;
    LONG fileRate = 0;
    info->get_SampleRate(&fileRate);
    int code = 0;
    {
        CDecodedFileSource decoded(m_pAudioFile, info, fileRate, m_SampleRate, m_Channels, m_SampleSize);
        code = MixFrom(decoded, gainSelect, gainPaste, end, kStatusMixFile);
    }
    info.Release();
    m_pAudioFile->Close();
    return ReportEditorError(code);
}

STDMETHODIMP CAudioEditor3::Mix(float AmplifySelect, float AmplifyPaste)
{
    if (Busy() || !HasDocument()) return S_OK;
    return ComBoundary([&] { return MixClipboardFile(double(AmplifySelect) / 100.0, double(AmplifyPaste) / 100.0); });
}

STDMETHODIMP CAudioEditor3::MixFromFile(float AmplifySelect, BSTR fileNamePaste, float AmplifyPaste)
{
    if (Busy() || !HasDocument()) return S_OK;
    return ComBoundary(
        [&] { return MixDecodedFile(double(AmplifySelect) / 100.0, fileNamePaste, double(AmplifyPaste) / 100.0); });
}
