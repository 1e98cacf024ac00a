// The tests' and benchmarks' way into a control: its public services through ->, and by name the
// parts of its state they read, and the few they set to reach a case the interface cannot make.
// Not used by the control itself.
#pragma once

#include "wavepane/document/AudioEditor3.h"

class CAudioEditor3TestAccess {
public:
    CAudioEditor3TestAccess(CAudioEditor3* editor = nullptr) : m_Editor(editor) {}

    CAudioEditor3* operator->() const { return m_Editor; }
    CAudioEditor3* Editor() const { return m_Editor; }
    explicit operator bool() const { return m_Editor != nullptr; }

    // The document and what the control runs.
    const int& Status() const { return m_Editor->m_Status; }
    void SetStatus(int status) const { m_Editor->m_Status = status; }
    const int& SampleRate() const { return m_Editor->m_SampleRate; }
    const int& Channels() const { return m_Editor->m_Channels; }
    const int& SampleSize() const { return m_Editor->m_SampleSize; }
    const int& ChannelsMask() const { return m_Editor->m_ChannelsMask; }
    const uint64_t& DataBytes() const { return m_Editor->m_DataBytes; }
    const CComBSTR& FormatString() const { return m_Editor->m_FormatString; }

    // Settings.
    const int& BlockMilliseconds() const { return m_Editor->m_BlockMilliseconds; }
    void SetBlockMilliseconds(int ms) const { m_Editor->m_BlockMilliseconds = ms; }
    const CComBSTR& ClipboardFile() const { return m_Editor->m_ClipboardFile; }
    void SetClipboardFile(const CComBSTR& path) const { m_Editor->m_ClipboardFile = path; }
    // A folder the control would refuse through TempDirectory (one that does not exist).
    void SetTempDirectory(const CComBSTR& path) const { m_Editor->m_TempDirectory = path; }
    const VARIANT_BOOL& SmoothEnabled() const { return m_Editor->m_SmoothEnabled; }
    const int& SmoothTime() const { return m_Editor->m_SmoothTime; }
    void SetSmoothTime(int ms) const { m_Editor->m_SmoothTime = ms; }
    void SetPreviewMode(LONG mode) const { m_Editor->m_PreviewMode = mode; }
    const VARIANT_BOOL& PlayerEnabled() const { return m_Editor->m_PlayerEnabled; }
    const int& RawCompressType() const { return m_Editor->m_RawCompressType; }
    const int& EffectChannels() const { return m_Editor->m_EffectChannels; }
    const int& OperationMask() const { return m_Editor->m_OperationMask; }
    const auto& UnitLabels() const { return m_Editor->m_UnitLabels; }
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

    // The sub-objects as this server's classes.
    CAudioEditor3Channel* ChannelsObj() const { return m_Editor->m_ChannelsObj; }
    CAudioEditor3Playback* PlaybackObj() const { return m_Editor->m_PlaybackObj; }
    CAudioEditor3Markers* MarkersObj() const { return m_Editor->m_MarkersObj; }
    CAudioEditor3Colors* ColorsObj() const { return m_Editor->m_ColorsObj; }
    CAudioEditor3Scale* ScaleXObj() const { return m_Editor->m_ScaleXObj; }
    CAudioEditor3ConvertSampleType* ConvertSampleTypeObj() const { return m_Editor->m_ConvertSampleTypeObj; }

    // The view: layout, scales, peak tables and pointers.
    const RECT& LayoutRect() const { return m_Editor->m_LayoutRect; }
    const int& WaveLeft() const { return m_Editor->m_WaveLeft; }
    const int& WaveTop() const { return m_Editor->m_WaveTop; }
    const int& WaveRight() const { return m_Editor->m_WaveRight; }
    const int& WaveBottom() const { return m_Editor->m_WaveBottom; }
    const int& WaveWidth() const { return m_Editor->m_WaveWidth; }
    // A waveform width without a window of that size.
    void SetWaveWidth(int width) const { m_Editor->m_WaveWidth = width; }
    const int& WaveHeight() const { return m_Editor->m_WaveHeight; }
    const int& EdgeBand() const { return m_Editor->m_EdgeBand; }
    const int& ScaleXHeight() const { return m_Editor->m_ScaleXHeight; }
    const int& ScaleYWidth() const { return m_Editor->m_ScaleYWidth; }
    const int& SliderLeft() const { return m_Editor->m_SliderLeft; }
    const int& SliderWidth() const { return m_Editor->m_SliderWidth; }
    const int& ChannelsInterval() const { return m_Editor->m_ChannelsInterval; }
    const int& DragMode() const { return m_Editor->m_DragMode; }
    const double& TimeStep() const { return m_Editor->m_TimeStep; }
    const int& TimeMinor() const { return m_Editor->m_TimeMinor; }
    const int64_t& AmpRange() const { return m_Editor->m_AmpRange; }
    const auto& AmpStep() const { return m_Editor->m_AmpStep; }
    const auto& AmpMinor() const { return m_Editor->m_AmpMinor; }
    const std::unique_ptr<wavepane::CViewFont>& TimeFont() const { return m_Editor->m_TimeFont; }
    const wavepane::CPeakTable& PeakTable() const { return m_Editor->m_PeakTable; }
    const int& PeakCapacity() const { return m_Editor->m_PeakCapacity; }
    const int& VerticalZoom() const { return m_Editor->m_VerticalZoom; }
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
    const std::unique_ptr<QImage>& SpectrumBitmap() const { return m_Editor->m_SpectrumBitmap; }
    const std::unique_ptr<QImage>& DarkSpectrumBitmap() const { return m_Editor->m_DarkSpectrumBitmap; }
    // Whether the image is the host's (SetSpectralBitmap, SetDarkBitmap).
    const bool& HostSpectralBitmap() const { return m_Editor->m_HostSpectralBitmap; }
    const bool& HostDarkBitmap() const { return m_Editor->m_HostDarkBitmap; }
    void SetHostSpectralBitmap(bool host) const { m_Editor->m_HostSpectralBitmap = host; }
    void SetHostDarkBitmap(bool host) const { m_Editor->m_HostDarkBitmap = host; }

private:
    CAudioEditor3* m_Editor;
};
