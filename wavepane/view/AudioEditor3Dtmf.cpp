// DTMF recognition: the selection's operation channels, one second per block, through the
// suite's recogniser, whose events collect the symbols.
#include "interfaces/suite_dtmf.h"
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/transform/TransformOperation.h"
#include "wavepane/view/EventCallbacks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using wavepane::kStatusRecognizing;
// The recogniser's event that carries one symbol, as an index into the table below.
constexpr DISPID kSymbolEvent = 1;
constexpr OLECHAR kSymbolTable[] = u"0123456789*#abcd";
constexpr int kSymbolCount = 16;

}  // namespace

// Takes the recogniser's events; anything but a symbol is answered with E_NOTIMPL, and a symbol
// that cannot be used is dropped with S_OK.
STDMETHODIMP CAudioDTMFSignalsCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                               UINT*)
{
    if (id != kSymbolEvent) return E_NOTIMPL;
    if (!params || params->cArgs < 1 || !m_pOwner) return S_OK;
    VARIANT v;
    VariantInit(&v);
    // Accepts any argument type that converts to a 16-bit integer.
    if (FAILED(VariantChangeType(&v, &params->rgvarg[0], 0, VT_I2))) return S_OK;
    m_pOwner->AppendDTMFSymbol(v.iVal);
    return S_OK;
}

// Adds one symbol to the text: index 5 appends '5', 10 '*', 11 '#' and 15 'd'. Indexes outside 0
// to 15 are ignored.
void CAudioEditor3::AppendDTMFSymbol(int index)
{
    if (index < 0 || index >= kSymbolCount) return;
    const UINT n = m_DTMFSymbols.Length();
    BSTR grown = SysAllocStringLen(nullptr, n + 1);
    // On a failed allocation the symbols collected so far stay as they are.
    if (!grown) return;
    if (n) std::memcpy(grown, m_DTMFSymbols.m_str, n * sizeof(OLECHAR));
    grown[n] = kSymbolTable[index];
    // Frees the old string and takes ownership of the new one.
    m_DTMFSymbols.Attach(grown);
}

STDMETHODIMP CAudioEditor3::GetRecognizedSymbols(BSTR* Symbols)
{
    if (!Symbols) return E_POINTER;
    *Symbols = m_DTMFSymbols.m_str ? SysAllocStringLen(m_DTMFSymbols.m_str, m_DTMFSymbols.Length()) : nullptr;
    return S_OK;
}

// Reads the selection from the document file block by block, packs the chosen channels behind a
// wave header and hands each block to the recogniser. The symbols arrive through AppendDTMFSymbol,
// not as a result of this call.
STDMETHODIMP CAudioEditor3::RecognizeDTMFSignal(LONG Method, LONG Quality)
{
    return ComBoundary([&]() -> HRESULT {
        CTransformOperation op(*this, kStatusRecognizing);
        CComPtr<IDtmfRecognizer3> recognizer;
        if (!m_DTMFEnabled || !op.CanStart() || !m_pDtmfRecognizer ||
            FAILED(m_pDtmfRecognizer->QueryInterface(IID_IDtmfRecognizer3, reinterpret_cast<void**>(&recognizer))))
            return S_OK;
        const CUndoRecord* r = CurrentRecord();
        const int z = r->m_ZoomLevel;
        // A selection that starts beyond the view's end is not processed, and the earlier symbols
        // are kept.
        if (r->m_SelStart[z] > r->m_ViewEnd[z]) return S_OK;

        m_DTMFSymbols.Empty();
        m_Status = kStatusRecognizing;
        // Cleared before the loop, or a Stop left from an earlier operation would end this one at
        // once.
        m_StopRequest = 0;
        CAudioTempFile file;
        const uint64_t start = op.SelectionStart();
        if (!file.Open(r->m_FileName, CAudioTempFile::kRead) || !file.Seek(start)) {
            // The host waits for the end of the operation in every case.
            m_Status = 0;
            Fire_EndOperation();
            return S_OK;
        }
        recognizer->put_Method(Method);
        recognizer->put_Quality(Quality);
        recognizer->BeginRecognition();

        const int channels = op.Channels();
        const int bps = m_SampleSize / 8;
        const int bpf = op.BytesPerFrame();
        std::vector<int> picked;
        for (int c = 0; c < channels; ++c)
            if (op.IsOperationChannel(c)) picked.push_back(c);
        const int outChannels = int(picked.size());
        const int64_t N = op.SelectionFrames();
        const int64_t B = m_SampleRate;
        std::vector<BYTE> frames(size_t(B) * size_t(bpf));
        int64_t done = 0;
        while (m_StopRequest == 0 && done < N) {
            // The last block is the remainder: 2.5 seconds at 44100 Hz run as 44100, 44100 and
            // 22050 frames.
            const int64_t n = std::min(B, N - done);
            const int got = file.Read(frames.data(), uint64_t(n) * uint64_t(bpf));
            // Only whole frames count; a failed read or the end of the file gives 0 and ends the
            // loop.
            const int64_t m = got > 0 ? got / bpf : 0;
            if (m <= 0) break;
            // Header plus samples: one 16-bit channel with 44100 frames takes 18 + 88200 = 88218
            // bytes.
            SAFEARRAY* block = SafeArrayCreateVector(VT_UI1, 0, ULONG(18 + m * outChannels * bps));
            if (!block) break;
            BYTE* p = static_cast<BYTE*>(block->pvData);
            WAVEFORMATEX wf = {};
            wf.wFormatTag = WAVE_FORMAT_PCM;
            wf.nChannels = WORD(outChannels);
            wf.nSamplesPerSec = DWORD(m_SampleRate);
            wf.nBlockAlign = WORD(outChannels * bps);
            wf.nAvgBytesPerSec = DWORD(m_SampleRate) * wf.nBlockAlign;
            wf.wBitsPerSample = WORD(m_SampleSize);
            WriteWaveFormatEx(wf, p);
            BYTE* out = p + 18;
            for (int64_t j = 0; j < m; ++j)
                for (int c : picked) {
                    // Keeps the channels interleaved but leaves out the others: with 16-bit stereo
                    // and only channel 1 picked, frame j is copied from byte j * 4 + 2.
                    std::memcpy(out, frames.data() + j * bpf + c * bps, size_t(bps));
                    out += bps;
                }
            recognizer->Recognize(&block);
            // The block belongs to this loop and is freed on every pass.
            SafeArrayDestroy(block);
            done += m;
            // The block just handed over counts.
            Fire_BlockOperation(LONG(std::clamp(100.0 * double(done) / double(N), 0.0, 100.0)));
        }
        // The status is idle again and the file closed before EndOperation fires, so a handler
        // finds the operation finished.
        m_Status = 0;
        recognizer->EndRecognition();
        file.Close();
        Fire_EndOperation();
        return S_OK;
    });
}
