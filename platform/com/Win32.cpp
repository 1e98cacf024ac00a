/*
 * Provides a rounding multiply-and-divide, conversion of wave format headers to and from
 * little-endian bytes, and a message box without a window of its own. The wave functions work
 * field by field at fixed offsets, so struct padding and host byte order do not matter, and the
 * extensible pair builds on the basic one. Message boxes go to an installed handler, or to stderr
 * when there is none.
 */
#include "platform/com/Win32.h"

#include "platform/com/ByteOrder.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

// Returns -1 for a zero denominator or a result outside int, which cannot be told from a true
// result of -1.
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) return -1;
    int64_t prod = int64_t(nNumber) * int64_t(nNumerator);
    bool negative = (prod < 0) != (nDenominator < 0);
    uint64_t p = prod < 0 ? uint64_t(-prod) : uint64_t(prod);
    uint64_t d = nDenominator < 0 ? uint64_t(-int64_t(nDenominator)) : uint64_t(nDenominator);
    // Works on magnitudes so both signs round alike: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives
    // -3.
    uint64_t q = (p + d / 2) / d;  // half away from zero
    // A negative result may reach one further, to the minimum int.
    if (q > uint64_t(std::numeric_limits<int>::max()) + (negative ? 1u : 0u)) return -1;
    return negative ? int(-int64_t(q)) : int(q);
}

bool ReadWaveFormatEx(const BYTE* d, size_t size, WAVEFORMATEX* out)
{
    if (!d || !out || size < 16) return false;
    out->wFormatTag = GetLE16(d);
    out->nChannels = GetLE16(d + 2);
    out->nSamplesPerSec = GetLE32(d + 4);
    out->nAvgBytesPerSec = GetLE32(d + 8);
    out->nBlockAlign = GetLE16(d + 12);
    out->wBitsPerSample = GetLE16(d + 14);
    // The 16-byte form of the header ends before this field, so it counts as 0.
    out->cbSize = size >= 18 ? GetLE16(d + 16) : 0;
    return true;
}

// Writes 18 bytes; the caller provides the room.
void WriteWaveFormatEx(const WAVEFORMATEX& wf, BYTE* d)
{
    PutLE16(d, wf.wFormatTag);
    PutLE16(d + 2, wf.nChannels);
    PutLE32(d + 4, wf.nSamplesPerSec);
    PutLE32(d + 8, wf.nAvgBytesPerSec);
    PutLE16(d + 12, wf.nBlockAlign);
    PutLE16(d + 14, wf.wBitsPerSample);
    PutLE16(d + 16, wf.cbSize);
}

bool ReadWaveFormatExtensible(const BYTE* d, size_t size, WAVEFORMATEXTENSIBLE* out)
{
    // 40 bytes are the 18 of the basic header plus 22 of extension. The format tag is not checked
    // here, so the caller decides which reader applies.
    if (size < 40 || !ReadWaveFormatEx(d, size, &out->Format)) return false;
    out->Samples.wValidBitsPerSample = GetLE16(d + 18);
    out->dwChannelMask = GetLE32(d + 20);
    out->SubFormat.Data1 = GetLE32(d + 24);
    out->SubFormat.Data2 = GetLE16(d + 28);
    out->SubFormat.Data3 = GetLE16(d + 30);
    std::memcpy(out->SubFormat.Data4, d + 32, 8);
    return true;
}

// Writes 40 bytes, with the first three GUID fields little-endian and the last eight bytes in
// order.
void WriteWaveFormatExtensible(const WAVEFORMATEXTENSIBLE& wf, BYTE* d)
{
    WriteWaveFormatEx(wf.Format, d);
    PutLE16(d + 18, wf.Samples.wValidBitsPerSample);
    PutLE32(d + 20, wf.dwChannelMask);
    PutLE32(d + 24, wf.SubFormat.Data1);
    PutLE16(d + 28, wf.SubFormat.Data2);
    PutLE16(d + 30, wf.SubFormat.Data3);
    std::memcpy(d + 32, wf.SubFormat.Data4, 8);
}

namespace {
std::mutex g_boxMutex;
MessageBoxHandler g_boxHandler;
}  // namespace

int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType)
{
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        // Copied under the lock but called after it is released, so a handler may open another box
        // or replace itself without deadlock.
        h = g_boxHandler;
    }
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "";
    if (h) return h(hWnd, text, caption, uType);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    UINT buttons = uType & 0xF;
    // With nobody to ask, a box with only an OK button counts as confirmed and any other as
    // cancelled.
    return buttons == MB_OK ? IDOK : IDCANCEL;
}

// Returns the previous handler so the caller can restore it; an empty one brings back the stderr
// output.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    MessageBoxHandler old = std::move(g_boxHandler);
    g_boxHandler = std::move(handler);
    return old;
}
