// Result of an engine call: an HRESULT and, on failure, the error text for the caller's error info.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace suitefiles {

// Failure codes of the audio-file components (FACILITY_ITF, 0x0600 range).
enum : int32_t {
    kErrNotOpen = static_cast<int32_t>(0x80040601),  // no file is open for this call
    kErrUnreadable = static_cast<int32_t>(0x80040602),  // not an audio file that can be decoded
    kErrNoEncoder = static_cast<int32_t>(0x80040603),  // the save type has no encoder here
    kErrBadBlock = static_cast<int32_t>(0x80040604),  // a block header that describes no valid PCM
    kErrWrite = static_cast<int32_t>(0x80040605),  // the output could not be written
    kErrBadFormat = static_cast<int32_t>(0x80040606),  // output settings the encoder cannot use
    kErrNoTags = static_cast<int32_t>(0x80040608),  // the file type cannot hold tags
    kErrFileNotFound = static_cast<int32_t>(0x80070002),
    kErrAccessDenied = static_cast<int32_t>(0x80070005),
    kErrOutOfMemory = static_cast<int32_t>(0x8007000E),
    kErrInvalidArg = static_cast<int32_t>(0x80070057),
};

struct Status {
    int32_t hr = 0;
    std::string text;

    static Status Ok() { return {}; }
    static Status Fail(int32_t code, std::string message) { return {code, std::move(message)}; }
    bool ok() const { return hr >= 0; }
    explicit operator bool() const { return ok(); }
};

}  // namespace suitefiles
