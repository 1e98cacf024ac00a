// ALSA and JACK print their complaints (no such card, unknown PCM, no JACK server) straight to the
// terminal while PortAudio probes the devices, and on every failed open. The sound-card
// components take those messages over: nothing is printed, and the last ALSA message is kept so
// that the error text of a failure that follows can carry it.
#pragma once

#include <string>

namespace suitedevices {

// Installs the libraries' message handlers, once per process. Any thread.
void TakeOverSoundLibraryMessages();
// The last message ALSA reported since the previous call, which clears it; "" for none.
std::string TakeLastAlsaMessage();

}  // namespace suitedevices
