// Win32 helpers the libraries use: MulDiv, wave format headers, message boxes.
#pragma once

#include "platform/com/types.h"

#include <functional>
#include <string>
#include <vector>

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or the result overflows.
int MulDiv(int nNumber, int nNumerator, int nDenominator);

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40, "WAVEFORMATEXTENSIBLE is 40 bytes");

inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = MakeGuid("00000001-0000-0010-8000-00AA00389B71");
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = MakeGuid("00000003-0000-0010-8000-00AA00389B71");

// Little-endian, byte-exact reading and writing of the headers (independent of host layout).
bool ReadWaveFormatEx(const BYTE* data, size_t size, WAVEFORMATEX* out);
void WriteWaveFormatEx(const WAVEFORMATEX& wf, BYTE* out);  // 18 bytes
bool ReadWaveFormatExtensible(const BYTE* data, size_t size, WAVEFORMATEXTENSIBLE* out);
void WriteWaveFormatExtensible(const WAVEFORMATEXTENSIBLE& wf, BYTE* out);  // 40 bytes

// Message boxes: the libraries call MessageBox; the program shows a dialog, tests record the call.
using HWND = void*;
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(HWND, const std::string& text, const std::string& caption, UINT type)>;
int MessageBox(HWND hWnd, const char* lpText, const char* lpCaption, UINT uType);
// Installs the handler and returns the previous one. Without one, the text goes to stderr and the
// answer is IDOK (or IDCANCEL for the boxes that ask).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
