// The conversion of the whole document to another rate, channel count and sample size through one
// CPcmConvert configured with the ConvertSampleType sub-object's options; one undoable edit.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3ConvertSampleType.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/pcm/PcmConvert.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wavepane;

namespace {

void ApplyOptions(PCM_CODEC::CPcmConvert& convert, const CAudioEditor3ConvertSampleType* o)
{
    // The band-limited resampler in place of the interpolators, whose smoothing filter misses its
    // passband at close rates (44.1 to 48 kHz came out 2 dB loud).
    convert.SetPolyphaseResampling(true);
    // Without the sub-object the converter keeps its own settings, apart from the resampler chosen
    // above.
    if (!o) return;
    // Dither type 0 (the default) is no dither at all; 1 to 4 choose the noise.
    const bool dither = o->m_DitheringEnabled && o->m_DitheringType > 0;
    convert.SetDitheringEnabled(dither);
    convert.SetDitheringNoiseShapingEnabled(o->m_DitheringNoiseShapingEnabled != 0);
    // Noise and shaping types are passed on only when their switch is on; dithering enabled with
    // type 0 therefore counts as off and sets no type.
    if (dither) convert.SetDitheringType(o->m_DitheringType);
    if (o->m_DitheringNoiseShapingEnabled) convert.SetDitheringNoiseShapingType(o->m_DitheringNoiseShapingType);
    convert.SetHighQualityResampling(o->m_HighQualityResampling != 0);
    convert.SetMixerAsIsEnabled(o->m_MixerAsIsEnabled != 0);
    convert.SetMixerDbGainPreset(o->m_MixerDbGainPreset);
    convert.SetMixerDelayPreset(o->m_MixerDelayPreset);
    convert.SetMixerLFEEnabled(o->m_MixerLFEEnabled != 0);
    convert.SetMixerLFEFrequency(o->m_MixerLFEFrequency);
    convert.SetMixerReverbPreset(o->m_MixerReverbPreset);
    convert.SetMixerCalibratePosition(o->m_MixerOffsetX, o->m_MixerOffsetY);
    convert.SetMixerRoomWidthHeight(o->m_MixerRoomWidth, o->m_MixerRoomHeight);
}

// A mask whose speakers match the count (0 and mismatches take the count's usual layout).
int LayoutMask(int channels, int mask)
{
    int m = mask;
    PCM_CODEC::CPcmConvert::GetDefaultChannelMask(channels, m);
    // Last resort when no default layout came back: one bit per channel from the lowest, so 3
    // channels give 7, and from 18 channels on the mask stays at 18 bits.
    if (m == 0) m = channels >= 18 ? 0x3FFFF : int((1u << channels) - 1u);
    return m;
}

}  // namespace

// The previous record's markers on the current one, positions and lengths times `ratio`.
void CAudioEditor3::CarryMarkersScaled(double ratio)
{
    // Must run after Push, because it copies from the record before the current one.
    CUndoRecord* now = CurrentRecord();
    CUndoRecord* prev = now ? now->m_pPrev : nullptr;
    if (!prev) return;
    now->m_Markers = prev->m_Markers;
    now->m_MarkerCount = prev->m_MarkerCount;
    now->m_MarkerNum = prev->m_MarkerNum;
    if (ratio == 1.0) return;
    for (size_t i = 0; i < now->m_Markers.size(); ++i) {
        CMarkerRecord& m = now->m_Markers[i];
        // Adding 0.5 before truncation rounds to nearest: position 101 at ratio 0.5 gives 50.5 +
        // 0.5 = 51.
        m.Position = int64_t(std::trunc(double(m.Position) * ratio + 0.5));
        m.Length = int64_t(std::trunc(double(m.Length) * ratio + 0.5));
        // Fired once both fields are scaled, so a handler sees the finished marker; the event
        // counts markers from 1.
        Fire_ChangeMarker(LONG(i + 1));
    }
}

// Returns 0 on success, but also when there is no document, the editor is busy, the format already
// matches or the operation is cancelled. Faults give kErrMemory, and kErrNotInstalled means the
// conversion is done but the effect objects could not be made.
int CAudioEditor3::ConvertSampleType(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask)
{
    CUndoRecord* cur = CurrentRecord();
    if (!cur || Busy()) return 0;
    m_ProgressScale = 70;
    if (SampleRate == m_SampleRate && Channels == m_Channels && SampleSize == m_SampleSize) return 0;

    PCM_CODEC::CPcmConvert convert;
    ApplyOptions(convert, m_ConvertSampleTypeObj);

    CUndoRecord record;
    // Until Push hands this file to the history, no record refers to it, so every failing or
    // cancelled return below has to delete it.
    if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return kErrMemory;
    CAudioTempFile source, target;
    if (!source.Open(cur->m_FileName, CAudioTempFile::kRead) ||
        !target.Create(record.m_FileName, SampleRate, Channels, SampleSize, ChannelsMask)) {
        source.Close();
        target.Close();
        DeleteOwnFile(record.m_FileName);
        m_Status = 0;
        return kErrMemory;
    }
    const uint64_t frame = uint64_t(m_BlockAlign);
    // About a tenth of a second in whole frames: 44100 Hz with 4-byte frames gives 4410 * 4 =
    // 17640 bytes. The lower bound of one frame keeps rates below 10 from giving an empty block.
    const uint64_t block = std::max<uint64_t>(frame, uint64_t(m_SampleRate) / 10 * frame);
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size_t(block) + 1024);
    } catch (const std::bad_alloc&) {
        source.Close();
        target.Close();
        DeleteOwnFile(record.m_FileName);
        return kErrMemory;
    }

    m_Status = kStatusConvert;
    // The input side uses the editor's members, which still hold the old format here; they are
    // overwritten only after the conversion has succeeded.
    convert.SetInputFormat(m_SampleRate, m_Channels, m_SampleSize, LayoutMask(m_Channels, m_ChannelsMask));
    convert.SetOutputFormat(SampleRate, Channels, SampleSize, LayoutMask(Channels, ChannelsMask));
    convert.Prepare();
    uint64_t position = 0;
    bool failed = false;
    source.Seek(0);
    int got = source.Read(buffer.data(), block);
    while (got > 0) {
        uint8_t* out = nullptr;
        int64_t outBytes = 0;
        const int64_t consumed = convert.Convert(buffer.data(), &out, got, &outBytes);
        if (consumed < 0) failed = true;
        // Stopping at zero avoids reading the same block again for ever; only a negative result
        // counts as a fault.
        if (consumed <= 0) break;
        // The converter may take less than it was given, so the position follows what it consumed.
        // If it takes 17600 of 17640 bytes, the seek below makes the next read start at 17600 and
        // the other 40 bytes are read again.
        position += uint64_t(consumed);
        if (outBytes > 0 && !target.Write(out, uint64_t(outBytes))) failed = true;
        // The output may lie in the input buffer itself, which the vector owns; only a separate
        // block is released.
        if (out && out != buffer.data()) PCM_CODEC::CPcmConvert::FreeBlock(out);
        if (failed) break;
        const double part = source.m_DataSize ? std::min(1.0, double(position) / double(source.m_DataSize)) : 1.0;
        // Progress runs up to m_ProgressScale, so half of the source reports 35 of 70.
        Fire_BlockOperation(LONG(std::trunc(part * m_ProgressScale)));
        // The event handler can cancel by having m_Status set to 0; any other value it leaves is
        // put back to kStatusConvert.
        if (m_Status == 0) break;
        m_Status = kStatusConvert;
        if (!source.Seek(position)) {
            failed = true;
            break;
        }
        got = source.Read(buffer.data(), block);
    }
    if (got < 0) failed = true;
    // Skipped after a cancel or fault, since the target is then deleted anyway.
    if (!failed && m_Status != 0) {
        // The last outputs the resampler owes.
        uint8_t* tail = nullptr;
        const int64_t n = convert.Flush(&tail);
        if (n > 0 && !target.Write(tail, uint64_t(n))) failed = true;
        PCM_CODEC::CPcmConvert::FreeBlock(tail);
    }
    // Apart from the status and the progress scale, no member has changed yet, so dropping the new
    // file is enough to undo everything. Unlike the early returns above, this one fires the end
    // event, because block events may already have gone out.
    if (m_Status == 0 || failed) {
        // Cancelled or a file fault: the document stays as it was.
        source.Close();
        target.Close();
        DeleteOwnFile(record.m_FileName);
        m_Status = 0;
        Fire_EndOperation();
        return failed ? kErrMemory : 0;
    }

    m_SampleSize = SampleSize;
    m_ChannelsMask = ChannelsMask;
    // Bytes per frame in the new format, for example 16 / 8 * 2 = 4; the sample count below
    // depends on it.
    m_BlockAlign = SampleSize / 8 * Channels;
    m_Channels = Channels;
    m_SampleRate = SampleRate;
    m_DataBytes = target.m_DataSize;
    m_TotalSamples = m_DataBytes / uint64_t(m_BlockAlign);
    m_DurationMs = int64_t(m_TotalSamples / uint64_t(m_SampleRate)) * 1000;
    UpdateChannelCounts();
    record.m_DataBytes = m_DataBytes;
    record.SetFormat(SampleRate, Channels, SampleSize, ChannelsMask);
    record.m_BatchId = m_BatchMode ? m_BatchId : 0;
    // Only zoom level 0 gets a range, the whole document; the new record's other view and
    // selection values stay zero.
    record.m_ViewEnd[0] = m_DataBytes;
    History()->Push(record);
    m_SelectionZoomLevel = CurrentRecord()->m_ZoomLevel;
    // m_SampleRate already holds the new rate, so the old one comes from the previous record. That
    // record survives Push, which frees only redo records and, with a limit of at least 2, an
    // older one. The ratio is of rates alone: changing just channels or sample size gives 1 and
    // leaves the markers as they were.
    CarryMarkersScaled(double(SampleRate) / double(cur->m_Format[0] > 0 ? cur->m_Format[0] : SampleRate));
    m_Status = 0;
    source.Close();
    target.Close();

    // The view state follows the new document also when the effect objects cannot be made.
    const int code = CreateEffectObjects() != 0 ? kErrNotInstalled : 0;
    BuildSpeakerList();
    UpdateOperationChannelMask();
    if (m_Status == 0) RebuildOverview();
    m_BatchCount = 1;
    RebuildMarkerCache();
    if (SetViewRange(0, m_DataBytes)) UpdateScales();
    Fire_EndOperation();
    return code;
}
