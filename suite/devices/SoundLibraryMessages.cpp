#include "suite/devices/SoundLibraryMessages.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace suitedevices {
namespace {

// ALSA reports from the thread that failed (the UI thread or PortAudio's).
std::mutex& LastMessageLock()
{
    static std::mutex lock;
    return lock;
}

std::string& LastMessage()
{
    static std::string text;
    return text;
}

void KeepAlsaMessage(const char*, int, const char*, int, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(LastMessageLock());
    LastMessage() = text;
}

// No JACK server is used: the JACK host API is only probed.
void DropJackMessage(const char*) {}

}  // namespace

void TakeOverSoundLibraryMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(KeepAlsaMessage);
        jack_set_error_function(DropJackMessage);
        jack_set_info_function(DropJackMessage);
    });
}

std::string TakeLastAlsaMessage()
{
    std::lock_guard<std::mutex> hold(LastMessageLock());
    std::string text;
    text.swap(LastMessage());
    return text;
}

}  // namespace suitedevices
