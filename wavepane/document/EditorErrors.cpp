/*
 * Maps the editor's integer error codes to an HRESULT and a fixed English message, and publishes
 * them as COM error info. The code is the row index of one constant table, so the order of the
 * rows is the contract with callers. Both lookups and ReportEditorError go through the same
 * bounds-checked row selection.
 */
#include "wavepane/document/EditorErrors.h"

namespace wavepane {
namespace {

struct Row {
    HRESULT hr;
    const char* message;
};

// Rows are found by position, so a new row goes at the end; inserting one shifts later codes. Code
// 10 gives 0x8004030A, and code 11 is the first QuickTime row, 0x80040401.
constexpr Row kTable[] = {
    {S_OK, ""},
    {static_cast<HRESULT>(0x80040301), "Busy error."},
    {static_cast<HRESULT>(0x80040302), "Memory error."},
    {static_cast<HRESULT>(0x80040303), "File access error."},
    {static_cast<HRESULT>(0x80040304), "File format error."},
    {static_cast<HRESULT>(0x80040305), "Video format unsupported."},
    {static_cast<HRESULT>(0x80040306), "Audio format unsupported."},
    {static_cast<HRESULT>(0x80040307), "Invalid operation."},
    {static_cast<HRESULT>(0x80040308), "Invalid argument."},
    {static_cast<HRESULT>(0x80040309), "Control not installed."},
    {static_cast<HRESULT>(0x8004030A), "Index out of range."},
    {static_cast<HRESULT>(0x80040401), "QuickTime container not correct."},
    {static_cast<HRESULT>(0x80040402), "QuickTime video description not correct."},
    {static_cast<HRESULT>(0x80040403), "QuickTime audio description not correct."},
    {static_cast<HRESULT>(0x80040404), "QuickTime audio codec not installed."},
    {static_cast<HRESULT>(0x80040405), "QuickTime video codec is not installed."},
    {static_cast<HRESULT>(0x80040501), "AVI container not correct."},
    {static_cast<HRESULT>(0x80040502), "ACM audio codec is not installed."},
    {static_cast<HRESULT>(0x80040503), "ACM video codec is not installed."},
    {static_cast<HRESULT>(0x80040601), "DVD content protected data."},
    {static_cast<HRESULT>(0x80040701), "Output Driver error."},
    {static_cast<HRESULT>(0x80040702), "Input Driver error."},
    {static_cast<HRESULT>(0x80040703), "Mixer Driver error."},
    {static_cast<HRESULT>(0x80040704), "Aspi Driver error."},
    {static_cast<HRESULT>(0x80040705), "The stream is closed or unavailable."},
};
constexpr int kRows = int(sizeof(kTable) / sizeof(kTable[0]));
constexpr Row kUnexpected = {kHrUnexpected, "Unexpected error."};

// The table holds codes 0 to 24; -1 or 25 yields kUnexpected. The reference stays valid because
// both targets are constants with static lifetime.
const Row& RowOf(int code) { return code >= 0 && code < kRows ? kTable[code] : kUnexpected; }

// IAudioEditor3's interface identifier and the control's programmatic identifier.
constexpr IID kIidAudioEditor3 = MakeGuid("E9DCAAEB-3790-40B8-8F3A-3EEA9069E6F5");
constexpr const char kEditorProgId[] = "Wavepane.AudioEditor3.1";

}  // namespace

HRESULT EditorErrorResult(int code) { return RowOf(code).hr; }
const char* EditorErrorMessage(int code) { return RowOf(code).message; }

}  // namespace wavepane

HRESULT ReportEditorError(int code)
{
    // Returning before AtlSetErrorInfo leaves error info set by an earlier failure in place.
    if (code == 0) return S_OK;
    const auto hr = wavepane::EditorErrorResult(code);
    return AtlSetErrorInfo(wavepane::kIidAudioEditor3, wavepane::kEditorProgId, wavepane::EditorErrorMessage(code), hr);
}
