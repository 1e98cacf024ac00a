// The steps that playback, its preview and recording share: the state codes, the range and block
// of the document that play, the player's format and channel mask, opening the player with its
// fallback format, and handing a block over. UI thread only, like the control.
#pragma once

#include "platform/com/com.h"
#include "wavepane/document/EditorErrors.h"

#include <cstdint>

class CAudioEditor3;
class CAudioEditor3Device;
class CAudioEditor3Playback;
class CUndoRecord;

namespace wavepane::playback {

enum State : int {
    kIdle = kStatusIdle,
    kPlaying = kStatusPlaying,
    kRecording = kStatusRecording,
    kPaused = kStatusPaused,
    kCopyingForRecord = kStatusPreparingRecording,
    kRecordPaused = kStatusRecordingPaused,
    kFirstOperation = 30,
};

enum PlayType : LONG { kPlaySelection = 1, kPlayDocument = 2, kPlayLoop = 3 };
enum Direction : LONG { kForward = 1, kBackward = 2 };

// The rate and size of the player's fallback format.
constexpr int kFallbackRate = 44100;
constexpr int kFallbackBits = 16;
constexpr int kPcmHeaderBytes = 18;

// The running operation plays through its effects (an operation code with PreviewMode on).
bool InPreview(const CAudioEditor3& e);

CAudioEditor3Playback* PlaybackOf(const CAudioEditor3& e);
CAudioEditor3Device* PlayerDevice(const CAudioEditor3& e);
CAudioEditor3Device* RecorderDevice(const CAudioEditor3& e);

int BytesPerSample(const CAudioEditor3& e);
int BytesPerFrame(const CAudioEditor3& e);
// Channels taking part in operations (at least 1 with a document).
int OperationChannels(const CAudioEditor3& e);
bool IsOperationChannel(const CAudioEditor3& e, int channel);
// Bytes of one player buffer of the document: whole frames.
uint64_t BlockBytes(const CAudioEditor3& e);
uint64_t AlignDown(const CAudioEditor3& e, uint64_t bytes);

struct Range {
    uint64_t start = 0;
    uint64_t end = 0;
};
// What plays: the whole document (PlayType 2), the selection, or the cursor to the end.
Range PlayRange(const CAudioEditor3& e, const CUndoRecord& r);

// The player's channel mask for the format Play chose.
LONG PlayChannelMask(const CAudioEditor3& e);

// The 18-byte PCM header of a block the player receives.
void WritePcmHeader(BYTE* at, int channels, int rate, int bits);

// Shows the device's own error text ("Wavepane" box) and keeps it as the thread's error info.
void ShowDeviceError(HRESULT hr);

// Centres the view on `position` keeping its length, within the document; redraws.
void CentreView(CAudioEditor3& e, CUndoRecord& r, uint64_t position);

}  // namespace wavepane::playback
