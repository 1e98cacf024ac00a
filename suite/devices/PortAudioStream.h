// The PortAudio stream of an engine: opened for blocking reads (Input) or writes (Output) of one
// PCM format, and closed again.
#pragma once

#include <string>

#include "suite/devices/PcmFormat.h"
#include "suite/devices/PortAudioSession.h"

namespace suitedevices {

// Opens and starts a stream of `format` on `device`, asking for a device buffer of `bufferMs`
// (held to 10 .. 2000 ms). The PaStream, or nullptr with *why set and *refused true when the
// device does not take the format.
void* OpenPortAudioStream(Direction direction, const DeviceInfo& device, const PcmFormat& format, int bufferMs,
                          bool* refused, std::string* why);
// Aborts and closes a stream from OpenPortAudioStream.
void ClosePortAudioStream(void* stream);

}  // namespace suitedevices
