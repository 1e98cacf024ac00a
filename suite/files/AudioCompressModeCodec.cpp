/*
 * Turns a stream mode number into a fresh codec that shares no state with earlier streams; a
 * number without a case gives null, which CAudioCompress also uses for PCM.
 */
#include "suite/files/AudioCompressModeCodec.h"

#include "suite/files/AudioCompressG711.h"
#include "suite/files/AudioCompressImaAdpcm.h"
#include "suite/files/AudioCompressMp3.h"

namespace suitefiles {

std::unique_ptr<AudioCompressModeCodec> AudioCompressModeCodec::Make(int mode)
{
    switch (mode) {
    case 2: return std::make_unique<AudioCompressMp3>();
    case 6: return std::make_unique<AudioCompressG711>(true);
    case 7: return std::make_unique<AudioCompressG711>(false);
    case 16: return std::make_unique<AudioCompressImaAdpcm>();
    default: return nullptr;
    }
}

}  // namespace suitefiles
