// Writes blocks of PCM (each behind its WAVEFORMATEX header) into an output file of a given plan:
// converts them to the encoder's layout, encodes, and puts the file in place when closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "suite/files/AtomicFile.h"
#include "suite/files/Encoder.h"
#include "suite/files/OutputPlan.h"
#include "suite/files/SampleConverter.h"

namespace suitefiles {

class AudioWriter {
public:
    AudioWriter() = default;
    ~AudioWriter();  // an output not closed is discarded

    Status Open(const std::string& target, const OutputPlan& plan);
    bool IsOpen() const { return m_file.Active(); }
    // `fixed18`: the PCM follows an 18-byte header whatever its cbSize says (stream blocks).
    Status WriteBlock(const uint8_t* data, size_t size, bool fixed18 = false);
    Status Close();
    void Abort();

    // The output as far as it is known (open fields follow the first block).
    const OutputPlan& Plan() const { return m_spec; }

private:
    Status Start(const PcmFormat& blocks);
    Status Feed(const uint8_t* pcm, int frames);
    Status DrainConverter();

    AtomicFile m_file;
    OutputPlan m_spec;
    std::unique_ptr<Encoder> m_encoder;
    SampleConverter m_converter;
    PcmFormat m_blockFormat;
    std::vector<std::vector<uint8_t>> m_planes;
    std::vector<const uint8_t*> m_ptrs;
};

// Creates the encoder for a resolved plan whose blocks have `blocks` format.
std::unique_ptr<Encoder> MakeEncoder(const OutputPlan& plan, const PcmFormat& blocks, Status* why);

}  // namespace suitefiles
