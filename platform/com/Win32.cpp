#include "platform/com/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) return -1;
    int64_t prod = int64_t(nNumber) * int64_t(nNumerator);
    bool negative = (prod < 0) != (nDenominator < 0);
    uint64_t p = prod < 0 ? uint64_t(-prod) : uint64_t(prod);
    uint64_t d = nDenominator < 0 ? uint64_t(-int64_t(nDenominator)) : uint64_t(nDenominator);
    uint64_t q = (p + d / 2) / d;  // half away from zero
    if (q > uint64_t(std::numeric_limits<int>::max()) + (negative ? 1u : 0u)) return -1;
    return negative ? int(-int64_t(q)) : int(q);
}

namespace {
WORD Get16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
void Put16(BYTE* p, WORD v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }
void Put32(BYTE* p, DWORD v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24); }
}  // namespace

bool ReadWaveFormatEx(const BYTE* d, size_t size, WAVEFORMATEX* out)
{
    if (!d || !out || size < 16) return false;
    out->wFormatTag = Get16(d);
    out->nChannels = Get16(d + 2);
    out->nSamplesPerSec = Get32(d + 4);
    out->nAvgBytesPerSec = Get32(d + 8);
    out->nBlockAlign = Get16(d + 12);
    out->wBitsPerSample = Get16(d + 14);
    out->cbSize = size >= 18 ? Get16(d + 16) : 0;
    return true;
}

void WriteWaveFormatEx(const WAVEFORMATEX& wf, BYTE* d)
{
    Put16(d, wf.wFormatTag);
    Put16(d + 2, wf.nChannels);
    Put32(d + 4, wf.nSamplesPerSec);
    Put32(d + 8, wf.nAvgBytesPerSec);
    Put16(d + 12, wf.nBlockAlign);
    Put16(d + 14, wf.wBitsPerSample);
    Put16(d + 16, wf.cbSize);
}

bool ReadWaveFormatExtensible(const BYTE* d, size_t size, WAVEFORMATEXTENSIBLE* out)
{
    if (size < 40 || !ReadWaveFormatEx(d, size, &out->Format)) return false;
    out->Samples.wValidBitsPerSample = Get16(d + 18);
    out->dwChannelMask = Get32(d + 20);
    out->SubFormat.Data1 = Get32(d + 24);
    out->SubFormat.Data2 = Get16(d + 28);
    out->SubFormat.Data3 = Get16(d + 30);
    std::memcpy(out->SubFormat.Data4, d + 32, 8);
    return true;
}

void WriteWaveFormatExtensible(const WAVEFORMATEXTENSIBLE& wf, BYTE* d)
{
    WriteWaveFormatEx(wf.Format, d);
    Put16(d + 18, wf.Samples.wValidBitsPerSample);
    Put32(d + 20, wf.dwChannelMask);
    Put32(d + 24, wf.SubFormat.Data1);
    Put16(d + 28, wf.SubFormat.Data2);
    Put16(d + 30, wf.SubFormat.Data3);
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
        h = g_boxHandler;
    }
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "";
    if (h) return h(hWnd, text, caption, uType);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    UINT buttons = uType & 0xF;
    return buttons == MB_OK ? IDOK : IDCANCEL;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_boxMutex);
    MessageBoxHandler old = std::move(g_boxHandler);
    g_boxHandler = std::move(handler);
    return old;
}
