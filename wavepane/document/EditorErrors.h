// The editor's error table: error code -> HRESULT and fixed message, published as COM error info.
#pragma once

#include "platform/com/com.h"

namespace wavepane {

// Codes the control reports.
enum EditorError : int {
    kErrNone = 0,
    kErrBusy = 1,
    kErrMemory = 2,
    kErrFileAccess = 3,
    kErrFileFormat = 4,
    kErrVideoFormat = 5,
    kErrAudioFormat = 6,
    kErrInvalidOperation = 7,
    kErrInvalidArgument = 8,
    kErrNotInstalled = 9,
    kErrIndexRange = 10,
};

// The control's Status: what it is running. The effect operations (30 to 82) are named in
// wavepane/transform/OperationCodes.h.
enum EditorStatus : int {
    kStatusIdle = 0,
    kStatusPlaying = 1,
    kStatusRecording = 2,
    kStatusOpening = 3,
    kStatusSaving = 4,
    kStatusPaused = 5,
    kStatusCopying = 6,  // into the internal clipboard, or an audio array
    kStatusClipboard = 7,
    kStatusPreparingRecording = 7,
    kStatusDeleting = 8,
    kStatusBuildingOverview = 8,
    kStatusPaste = 9,
    kStatusPasteFile = 10,
    kStatusMix = 11,
    kStatusMixFile = 12,
    kStatusReadStream = 13,
    kStatusWriteStream = 14,
    kStatusRecognizing = 15,
    kStatusHostFile = 16,  // waiting for the host to write the read-stream file
    kStatusRecordingPaused = 17,
    kStatusLoadingPlugins = 18,
    kStatusConvert = 20,
    kStatusSplit = 83,
};

constexpr HRESULT kHrBusy = static_cast<HRESULT>(0x80040301);
constexpr HRESULT kHrMemory = static_cast<HRESULT>(0x80040302);
constexpr HRESULT kHrFileFormat = static_cast<HRESULT>(0x80040304);
constexpr HRESULT kHrInvalidArgument = static_cast<HRESULT>(0x80040308);
constexpr HRESULT kHrNotInstalled = static_cast<HRESULT>(0x80040309);
constexpr HRESULT kHrUnexpected = static_cast<HRESULT>(0x80040300);

// The HRESULT of a code (S_OK for 0, 0x80040300 for a code outside the table).
HRESULT EditorErrorResult(int code);
// The message of a code ("" for 0, "Unexpected error." outside the table).
const char* EditorErrorMessage(int code);

}  // namespace wavepane

// Sets the thread's error info for IAudioEditor3 (source "Wavepane.AudioEditor3.1") and returns
// the code's HRESULT; code 0 returns S_OK and touches nothing.
HRESULT ReportEditorError(int code);
