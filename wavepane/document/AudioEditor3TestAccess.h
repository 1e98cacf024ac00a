// The tests' and benchmarks' way into a control: its public services and getters through ->, and
// by name the few parts of its private state they read, or set to reach a case the interface
// cannot make. Not used by the control itself.
#pragma once

#include "wavepane/document/AudioEditor3.h"

class CAudioEditor3TestAccess {
public:
    CAudioEditor3TestAccess(CAudioEditor3* editor = nullptr) : m_Editor(editor) {}

    CAudioEditor3* operator->() const { return m_Editor; }
    CAudioEditor3* Editor() const { return m_Editor; }
    explicit operator bool() const { return m_Editor != nullptr; }

    // The document and what the control runs.
    void SetStatus(int status) const { m_Editor->m_Status = status; }
    const CComBSTR& FormatString() const { return m_Editor->m_FormatString; }

    // Settings.
    const int& BlockMilliseconds() const { return m_Editor->m_BlockMilliseconds; }
    void SetBlockMilliseconds(int ms) const { m_Editor->m_BlockMilliseconds = ms; }
    const CComBSTR& ClipboardFile() const { return m_Editor->m_ClipboardFile; }
    void SetClipboardFile(const CComBSTR& path) const { m_Editor->m_ClipboardFile = path; }
    // A folder the control would refuse through TempDirectory (one that does not exist).
    void SetTempDirectory(const CComBSTR& path) const { m_Editor->m_TempDirectory = path; }
    void SetSmoothTime(int ms) const { m_Editor->m_SmoothTime = ms; }
    void SetPreviewMode(LONG mode) const { m_Editor->m_PreviewMode = mode; }
    const VARIANT_BOOL& PlayerEnabled() const { return m_Editor->m_PlayerEnabled; }
    const int& RawCompressType() const { return m_Editor->m_RawCompressType; }
    const int& EffectChannels() const { return m_Editor->m_EffectChannels; }
    const uint32_t& StreamBlockBytes() const { return m_Editor->m_StreamBlockBytes; }
    const bool& HostAudioFile() const { return m_Editor->m_HostAudioFile; }

    // Outside components and the per-channel effect objects.
    void SetAudioFileReader(IAudioFile3* reader) const { m_Editor->m_pAudioFileReader = reader; }
    void SetAudioCompress(IUnknown* compress) const { m_Editor->m_pAudioCompress = compress; }
    const auto& Effects() const { return m_Editor->m_pEffects; }
    template <class Itf>
    CComPtr<Itf> Effect(int channel) const
    {
        return wavepane::ChannelEffect<Itf>(m_Editor->m_pEffects, channel);
    }
    const CComPtr<IUnknown>& DXHost() const { return m_Editor->m_pDXHost; }
    const int& DXPluginCount() const { return m_Editor->m_DXPluginCount; }
    const int& DXActiveCount() const { return m_Editor->m_DXActiveCount; }
    const CComPtr<IUnknown>& BatchTransform() const { return m_Editor->m_pBatchTransform; }
    const CComPtr<IUnknown>& BatchMediaBuffer() const { return m_Editor->m_pBatchMediaBuffer; }

    // The ConvertSampleType sub-object as this server's class.
    CAudioEditor3ConvertSampleType* ConvertSampleTypeObj() const { return m_Editor->m_ConvertSampleTypeObj; }

    // The view: a waveform width without a window of that size, the mouse and the pointers.
    void SetWaveWidth(int width) const { m_Editor->m_WaveWidth = width; }
    const int& DragMode() const { return m_Editor->m_DragMode; }
    const int& PeakCapacity() const { return m_Editor->m_PeakCapacity; }
    const int& DefaultCursor() const { return m_Editor->m_DefaultCursor; }
    const std::unique_ptr<QImage>& CustomCursor() const { return m_Editor->m_CustomCursor; }

    // The whole-document overview.
    const bool& OverviewActive() const { return m_Editor->m_OverviewActive; }
    const uint64_t& OverviewCount() const { return m_Editor->m_OverviewCount; }
    const auto& OverviewMin() const { return m_Editor->m_OverviewMin; }
    const auto& OverviewMax() const { return m_Editor->m_OverviewMax; }
    void SetOverviewPercent(int percent) const { m_Editor->m_OverviewPercent = percent; }

    // The spectrum view and its images.
    const int& FftSize() const { return m_Editor->m_FftSize; }
    // A window of `size` values (zero from there on), without the FFT length that computes one.
    void SetSpectrumWindow(int size, const float* window) const
    {
        m_Editor->m_FftSize = size;
        for (int j = 0; j < CAudioEditor3::kMaxFftSize; ++j) m_Editor->m_SpectrumWindow[j] = j < size ? window[j] : 0;
    }
    const auto& SpectrumWindow() const { return m_Editor->m_SpectrumWindow; }
    const auto& SpectrumColumns() const { return m_Editor->m_SpectrumColumns; }
    const int& SpectrumColumnCount() const { return m_Editor->m_SpectrumColumnCount; }
    // Whether the image is the host's (SetSpectralBitmap, SetDarkBitmap).
    const bool& HostSpectralBitmap() const { return m_Editor->m_HostSpectralBitmap; }
    const bool& HostDarkBitmap() const { return m_Editor->m_HostDarkBitmap; }
    void SetHostSpectralBitmap(bool host) const { m_Editor->m_HostSpectralBitmap = host; }
    void SetHostDarkBitmap(bool host) const { m_Editor->m_HostDarkBitmap = host; }

private:
    CAudioEditor3* m_Editor;
};
