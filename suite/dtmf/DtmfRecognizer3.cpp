/*
 * Feeds blocks of PCM to a tone detector and fires an event for each symbol it reports. A run
 * begins with BeginRecognition or with the first block after a finished run, and the detector is
 * set up from that first block's format, since the rate is not known earlier. Recognize mixes each
 * block down to mono before feeding it. The detector keeps its state between blocks, so a tone may
 * span several of them.
 */
#include "suite/dtmf/DtmfRecognizer3.h"

#include "platform/com/ByteOrder.h"
#include "suite/devices/PcmFormat.h"

#include <cmath>
#include <cstring>

extern const char kRgs_DtmfRecognizer3[];

OBJECT_ENTRY_AUTO(CLSID_DtmfRecognizer3, CDtmfRecognizer3)

namespace {

constexpr int kDefaultMinToneMs = 40;

// One sample of a block at its PCM level (8-bit around 128).
double Sample(const uint8_t* at, int bits)
{
    switch (bits) {
    case 8: return PcmSample<8>(at);
    case 16: return PcmSample<16>(at);
    // The shift brings the level into the 24-bit range, to match the full scale of 8388607 that
    // Recognize gives the detector.
    case 24: return PcmSample<24>(at) >> 8;
    default: return PcmSample<32>(at);
    }
}

}  // namespace

HRESULT CDtmfRecognizer3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_DtmfRecognizer3, bRegister); }

HRESULT CDtmfRecognizer3::Invalid() { return Error("Invalid argument.", IID_IDtmfRecognizer3, E_INVALIDARG); }

STDMETHODIMP CDtmfRecognizer3::get_Quality(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Quality;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::put_Quality(LONG newVal)
{
    // A value out of range becomes 2 without an error. The detector takes the setting when a run's
    // first block arrives, so a change during a run waits for the next one.
    m_Quality = newVal >= 1 && newVal <= 3 ? newVal : 2;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::get_Method(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Method;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::put_Method(LONG newVal)
{
    // Any value is accepted: a positive one is later used as the shortest tone in milliseconds,
    // others select the default of 40.
    m_Method = newVal;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::BeginRecognition()
{
    m_Running = true;
    // A rate of 0 makes the next block start the detector afresh, which also drops a tone half
    // heard in a run still going on.
    m_Rate = 0;
    m_Bits = 0;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::EndRecognition()
{
    // Without a block in this run the detector has not been started for it, so there is nothing to
    // finish.
    if (m_Running && m_Rate > 0) m_Detector.Finish();
    m_Running = false;
    return S_OK;
}

STDMETHODIMP CDtmfRecognizer3::Recognize(SAFEARRAY** Block)
{
    if (!Block || !*Block) return E_POINTER;
    return ComBoundary([&]() -> HRESULT {
        SAFEARRAY* a = *Block;
        VARTYPE vt = VT_EMPTY;
        if (SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt)) || vt != VT_UI1) return Invalid();
        const size_t size = size_t(SafeArrayElementCount(a));
        const auto* data = static_cast<const uint8_t*>(a->pvData);
        suitedevices::PcmFormat f;
        size_t headerBytes = 0;
        if (!suitedevices::ParseBlockHeader(data, size, &f, &headerBytes, nullptr)) return Invalid();
        // Placed after the checks, so a block that cannot be parsed does not start a run.
        if (!m_Running) BeginRecognition();
        if (m_Rate == 0) {
            m_Rate = f.rate;
            m_Bits = f.bits;
            suitedtmf::DetectorSettings s;
            s.minToneMs = m_Method > 0 ? int(m_Method) : kDefaultMinToneMs;
            s.quality = int(m_Quality);
            // The largest positive sample: 127 for 8 bits, 32767 for 16. The detector derives its
            // silence level from it.
            const double fullScale = std::ldexp(1.0, f.bits - 1) - 1.0;
            // Events go out while the caller's Recognize runs, on its thread.
            m_Detector.Start(f.rate, fullScale, s, [this](int symbol) { Fire_SymbolRecognized(SHORT(symbol)); });
        } else if (f.rate != m_Rate || f.bits != m_Bits) {
            return Invalid();  // one run, one format
        }
        const size_t frameBytes = size_t(f.FrameBytes());
        // The division drops an incomplete last frame: 1003 bytes of 16-bit stereo give 250
        // frames, and 3 bytes are left out.
        const size_t frames = (size - headerBytes) / frameBytes;
        m_Mono.resize(frames);
        const uint8_t* at = data + headerBytes;
        for (size_t j = 0; j < frames; ++j) {
            double sum = 0;
            for (int c = 0; c < f.channels; ++c, at += f.SampleBytes()) sum += Sample(at, f.bits);
            // The mean keeps the mix within full scale: 1000 and 3000 give 2000. The channel count
            // may thus differ between the blocks of a run.
            m_Mono[j] = sum / f.channels;
        }
        CComPtr<IDtmfRecognizer3> keep(this);  // a sink may release us while an event runs
        m_Detector.Feed(m_Mono.data(), frames);
        return S_OK;
    });
}
