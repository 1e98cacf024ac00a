/*
 * Checks and keeps tone settings, then renders a dial string with them on request. The setters
 * refuse a bad value before storing anything, so a failed call leaves the previous settings in
 * force. Generate works on a copy, puts in the pair table that the signal type selects, has
 * SynthesizeDialString make the samples and returns them behind a format header in one new byte
 * array.
 */
#include "suite/dtmf/DtmfGenerator3.h"

#include "suite/devices/PcmFormat.h"

#include <cstring>

extern const char kRgs_DtmfGenerator3[];

OBJECT_ENTRY_AUTO(CLSID_DtmfGenerator3, CDtmfGenerator3)

namespace {

constexpr LONG kStandardSignals = 1;
constexpr LONG kCustomSignals = 2;
// The longest tone, break or pause: ten minutes.
constexpr LONG kMaxDurationMs = 600000;
// The largest array Generate makes.
constexpr size_t kMaxOutputBytes = 0x7FFFFFFF - suitedevices::kHeaderBytes;
constexpr double kMaxToneHz = 100000.0;

}  // namespace

HRESULT CDtmfGenerator3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_DtmfGenerator3, bRegister); }

// The custom pairs start as the standard ones, so choosing custom signals before setting any gives
// the standard tones.
CDtmfGenerator3::CDtmfGenerator3() : m_CustomPairs(suitedtmf::StandardPairs())
{
    m_Settings.pairs = suitedtmf::StandardPairs();
}

// Records an error text for the caller and returns the failure code, so a method can return this
// result directly.
HRESULT CDtmfGenerator3::Invalid() { return Error("Invalid argument.", IID_IDtmfGenerator3, E_INVALIDARG); }

STDMETHODIMP CDtmfGenerator3::SetFormat(LONG SampleRate, LONG Channels, LONG BitsPerSample)
{
    const bool bits = BitsPerSample == 8 || BitsPerSample == 16 || BitsPerSample == 24 || BitsPerSample == 32;
    // Only mono is accepted, and neither value is stored unless all three arguments pass.
    if (!bits || Channels != 1 || SampleRate < suitedevices::kMinRate || SampleRate > suitedevices::kMaxRate)
        return Invalid();
    m_Settings.rate = SampleRate;
    m_Settings.bits = BitsPerSample;
    return S_OK;
}

STDMETHODIMP CDtmfGenerator3::put_Amplitude(LONG newVal)
{
    if (newVal < 0 || newVal > 100) return Invalid();
    m_Settings.amplitudePercent = newVal;
    return S_OK;
}

HRESULT CDtmfGenerator3::PutDuration(int& field, LONG ms)
{
    // Zero is allowed and gives a tone, break or pause without samples.
    if (ms < 0 || ms > kMaxDurationMs) return Invalid();
    field = ms;
    return S_OK;
}

STDMETHODIMP CDtmfGenerator3::get_PauseCharacter(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    // With no pause character the first element is already the terminator, so the caller gets an
    // empty string, which put_PauseCharacter takes back as none.
    const OLECHAR c[2] = {m_Settings.pauseCharacter, 0};
    *pVal = SysAllocString(c);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CDtmfGenerator3::put_PauseCharacter(BSTR newVal)
{
    // One character; an empty string means no pause character.
    if (SysStringLen(newVal) > 1) return Invalid();
    // A null BSTR has length 0 and clears the character too.
    m_Settings.pauseCharacter = SysStringLen(newVal) == 1 ? newVal[0] : char16_t(0);
    return S_OK;
}

STDMETHODIMP CDtmfGenerator3::put_TypeSignals(LONG newVal)
{
    if (newVal != kStandardSignals && newVal != kCustomSignals) return Invalid();
    m_TypeSignals = newVal;
    return S_OK;
}

// Takes sixteen pairs as 32 integers in one dimension. The signal type is left alone, so the pairs
// are heard only once it is set to custom.
STDMETHODIMP CDtmfGenerator3::put_CustomSignals(SAFEARRAY** newVal)
{
    VARTYPE vt = VT_EMPTY;
    if (!newVal || !*newVal || SafeArrayGetDim(*newVal) != 1 || FAILED(SafeArrayGetVartype(*newVal, &vt)) ||
        (vt != VT_INT && vt != VT_I4) || SafeArrayElementCount(*newVal) != 32)
        return Invalid();
    std::array<std::array<double, 2>, 16> pairs{};
    const auto* v = static_cast<const int32_t*>((*newVal)->pvData);
    for (size_t i = 0; i < 16; ++i)
        for (size_t k = 0; k < 2; ++k) {
            // Pairs follow each other in symbol index order: 5 takes elements 10 and 11, and *,
            // whose index is 10, takes elements 20 and 21.
            const int32_t hz = v[2 * i + k];
            // Zero passes and silences that half of the tone. The pairs are still local here, so a
            // bad value late in the array leaves the earlier table whole.
            if (hz < 0 || hz > kMaxToneHz) return Invalid();
            pairs[i][k] = hz;
        }
    m_CustomPairs = pairs;
    return S_OK;
}

STDMETHODIMP CDtmfGenerator3::Generate(BSTR DialString, SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    *Array = nullptr;
    return ComBoundary([&]() -> HRESULT {
        suitedtmf::DtmfSettings s = m_Settings;
        s.pairs = m_TypeSignals == kCustomSignals ? m_CustomPairs : suitedtmf::StandardPairs();
        // A null dial string counts as empty, and the length comes from the BSTR, not from a
        // terminator.
        const std::u16string dial(DialString ? DialString : u"", SysStringLen(DialString));
        std::vector<uint8_t> pcm;
        if (!suitedtmf::SynthesizeDialString(s, dial, pcm, kMaxOutputBytes)) return Invalid();
        // At 8000 Hz and 16 bits with the default durations, the string 12 gives 560 + 400 + 560
        // frames, or 3040 bytes after the header. A string with no usable character gives the
        // header alone.
        SAFEARRAY* out = SafeArrayCreateVector(VT_UI1, 0, ULONG(suitedevices::kHeaderBytes + pcm.size()));
        if (!out) return E_OUTOFMEMORY;
        suitedevices::PcmFormat f;
        f.rate = s.rate;
        f.channels = 1;
        f.bits = s.bits;
        auto* data = static_cast<uint8_t*>(out->pvData);
        suitedevices::WriteBlockHeader(f, data);
        if (!pcm.empty()) std::memcpy(data + suitedevices::kHeaderBytes, pcm.data(), pcm.size());
        *Array = out;
        return S_OK;
    });
}
