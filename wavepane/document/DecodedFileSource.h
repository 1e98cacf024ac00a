// A file decoded by the audio-file component as a paste source: each decoded block's PCM behind
// its header, checked to be in the format the component was asked for.
#pragma once

#include "interfaces/suite_files.h"
#include "wavepane/document/PasteSource.h"

class CDecodedFileSource : public CPasteSource {
public:
    // The component holds the file open; blocks must come as rate, channels and bits.
    CDecodedFileSource(IAudioFile3* file, IAudioInfo* info, int fileRate, int rate, int channels, int bits);

    int64_t Next(std::vector<BYTE>& out) override;
    // The bytes decoded over the file's total, at most 0.999.
    double Progress() const override;
    uint64_t Position() const override;
    uint64_t Size() const override;

private:
    IAudioFile3* m_File;
    IAudioInfo* m_Info;
    int m_FileRate, m_Rate, m_Channels, m_Bits;
    uint64_t m_Total = 0;
};
