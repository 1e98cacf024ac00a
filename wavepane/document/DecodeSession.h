// One decode of a file into a new document file: every block the audio-file component delivers (a
// byte array: a WAVEFORMATEX header, then PCM) is checked against the format the file announced,
// converted to the document's format when one was asked for, appended to the document file and
// added to the whole-document overview. UI thread only.
#pragma once

#include "platform/com/com.h"
#include "wavepane/document/AudioTempFile.h"
#include "wavepane/document/PcmFormat.h"
#include "wavepane/pcm/PcmConvert.h"
#include "wavepane/view/OverviewBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wavepane {

class CDecodeSession {
public:
    CDecodeSession(std::vector<int32_t>* overviewMin, std::vector<int32_t>* overviewMax,
                   std::vector<uint8_t>& overviewFilled);
    ~CDecodeSession();
    CDecodeSession(const CDecodeSession&) = delete;
    CDecodeSession& operator=(const CDecodeSession&) = delete;

    // Creates the document file `name` in format `doc` for blocks of format `file`; with `convert`
    // the blocks go through a converter. False when the file cannot be created.
    bool Init(const char* name, const SPcmFormat& file, const SPcmFormat& doc, bool convert);
    // Builds the overview while decoding when `frames` (the document's expected length) needs more
    // than one pass of the view; `width` is the columns of the waveform area. True when it does.
    bool StartOverview(uint64_t frames, uint64_t width);
    // One block: S_OK, S_FALSE for the end of the data, or the reported error (4 for a block that
    // breaks the format, 2 when it cannot be converted or written).
    HRESULT Process(const BYTE* block, size_t length);
    // Closes the document file; its sample bytes.
    uint64_t Finish();

    uint64_t FramesWritten() const { return m_FramesWritten; }
    bool BuildsOverview() const { return m_Overview; }
    uint64_t OverviewCount() const { return m_Builder.Count(); }
    // The file's speaker mask: the announced one, or that of the last block with an extensible
    // header.
    int FileMask() const { return m_FileMask; }

    // The overview's step: the frames of one pass of the view.
    static constexpr uint64_t kOverviewFramesPerPass = 3000000;

private:
    // The block's PCM in the document's format into the file and the overview; false when it fails.
    bool Append(const BYTE* pcm, uint64_t bytes);

    CAudioTempFile m_File;
    COverviewBuilder m_Builder;
    std::unique_ptr<PCM_CODEC::CPcmConvert> m_Convert;
    SPcmFormat m_FileFormat;
    SPcmFormat m_DocFormat;
    int m_FileMask = 0;
    bool m_Overview = false;
    uint64_t m_FramesWritten = 0;
};

}  // namespace wavepane
