/*
 * Opens and starts a one-direction PortAudio stream without a callback, so that its owner reads or
 * writes with blocking calls, and closes it again. Opening checks the format, then asks PortAudio,
 * then opens and starts; a failure on the way leaves no stream behind and tells a refused format
 * from other errors.
 */
#include "suite/devices/PortAudioStream.h"

#include <portaudio.h>

#include <algorithm>

#include "suite/devices/SoundLibraryMessages.h"

namespace suitedevices {
namespace {

// The default case serves 32 bits; the caller has passed the format through IsPlayableFormat
// before.
PaSampleFormat PaFormat(int bits)
{
    switch (bits) {
    case 8: return paUInt8;
    case 16: return paInt16;
    case 24: return paInt24;
    default: return paInt32;
    }
}

}  // namespace

void* OpenPortAudioStream(Direction direction, const DeviceInfo& device, const PcmFormat& format, int bufferMs,
                          bool* refused, std::string* why)
{
    *refused = false;
    if (!IsPlayableFormat(format, why) || format.channels > device.maxChannels) {
        if (format.channels > device.maxChannels && why) *why = "The device has fewer channels.";
        *refused = true;
        return nullptr;
    }
    PaStreamParameters params{};
    params.device = device.paIndex;
    params.channelCount = format.channels;
    params.sampleFormat = PaFormat(format.bits);
    // PortAudio takes seconds: 100 ms becomes 0.1, and 5 ms is raised to 0.01.
    params.suggestedLatency = std::clamp(bufferMs, 10, 2000) / 1000.0;
    // The unused direction stays null, which tells PortAudio to open the other one alone.
    const PaStreamParameters* in = direction == Direction::Input ? &params : nullptr;
    const PaStreamParameters* out = direction == Direction::Output ? &params : nullptr;
    if (Pa_IsFormatSupported(in, out, format.rate) != paFormatIsSupported) {
        if (why) *why = "The sound device does not support this format.";
        *refused = true;
        return nullptr;
    }
    PaStream* stream = nullptr;
    // Discards a message left from earlier calls, so the text added below belongs to this attempt.
    TakeLastAlsaMessage();
    PaError err = Pa_OpenStream(&stream, in, out, format.rate, paFramesPerBufferUnspecified, paClipOff | paDitherOff,
                                nullptr, nullptr);
    if (err == paNoError) {
        err = Pa_StartStream(stream);
        // An opened stream that does not start must still be closed; err keeps the start error for
        // the report.
        if (err != paNoError) Pa_CloseStream(stream);
    }
    if (err != paNoError) {
        if (why) {
            *why = std::string("The sound device could not be opened: ") + Pa_GetErrorText(err);
            const std::string alsa = TakeLastAlsaMessage();
            if (!alsa.empty()) *why += " (" + alsa + ")";
        }
        *refused = err == paSampleFormatNotSupported || err == paInvalidSampleRate || err == paInvalidChannelCount;
        return nullptr;
    }
    return stream;
}

void ClosePortAudioStream(void* stream)
{
    // Aborting drops the pending buffers, where a normal stop would wait for them to play.
    Pa_AbortStream(static_cast<PaStream*>(stream));
    Pa_CloseStream(static_cast<PaStream*>(stream));
}

}  // namespace suitedevices
