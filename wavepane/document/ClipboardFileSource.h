// The internal clipboard file as a paste source: read block by block and brought to the
// document's format by a CPcmConvert when its format differs.
#pragma once

#include "wavepane/document/AudioTempFile.h"
#include "wavepane/document/PasteSource.h"
#include "wavepane/pcm/PcmConvert.h"

#include <memory>
#include <string>

class CClipboardFileSource : public CPasteSource {
public:
    // 0, 3 when the file is missing or a folder, 2 when it cannot be opened.
    int Open(const std::string& path);
    // The document's format and the block size in document bytes; false when no buffer can be had.
    bool SetTarget(int rate, int channels, int bits, int mask, uint64_t blockBytes);

    int64_t Next(std::vector<BYTE>& out) override;
    double Progress() const override;
    uint64_t Position() const override { return m_File.m_Position; }
    uint64_t Size() const override { return m_File.m_DataSize; }
    // The clipboard's format is the document's (a mask 0 counts as the default of its channels).
    bool SameFormat() const { return !m_Convert; }

    // The mask of a layout with `channels` speakers: a given mask that fits the count, else the
    // usual one of the count.
    static int EffectiveMask(int channels, int mask);

private:
    // Source frames of the next read: the exact share of one document block, kept to whole
    // periods of the two rates (so per-block interpolation meets at the joins); the fractions
    // carry over to the next block.
    uint64_t NextReadFrames();
    // At the end of the file: the converter's last outputs.
    int64_t Flush(std::vector<BYTE>& out);

    CAudioTempFile m_File;
    std::unique_ptr<PCM_CODEC::CPcmConvert> m_Convert;
    std::vector<BYTE> m_Read;
    uint64_t m_BlockBytes = 0;
    int m_SourceFrame = 0;
    double m_FramesPerBlock = 0;
    double m_Carry = 0;
    uint64_t m_Period = 1;
    bool m_Flushed = false;
};
