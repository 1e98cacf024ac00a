// One temporary audio file of the document: a WAVEFORMATEX (18 bytes) or WAVEFORMATEXTENSIBLE
// (40 bytes) header followed directly by interleaved PCM. Positions and sizes count sample bytes.
#pragma once

#include "platform/com/ByteOrder.h"
#include "platform/com/com.h"

#include <cstdint>

class CAudioTempFile {
public:
    enum Mode { kClosed = 0, kRead = 1, kReadWrite = 2, kCreated = 3 };
    static constexpr size_t kMaxPath = 1024;

    CAudioTempFile();
    ~CAudioTempFile();
    CAudioTempFile(const CAudioTempFile&) = delete;
    CAudioTempFile& operator=(const CAudioTempFile&) = delete;

    // Creates (or empties a file of this user that exists, such as a name from MakeTempFileName)
    // and writes the header; 1 or 0.
    int Create(const char* name, int sampleRate, int channels, int bitsPerSample, int channelMask);
    int WriteHeader();
    // Mode 0 reads the header only, 1 opens for reading, 2 for reading and writing; 1 or 0.
    int Open(const char* name, int mode);
    // Reads the header and data size; false for a missing file, a short header or a cbSize above 22.
    bool ReadHeader();
    // Bytes read (0 at the end of the data), or -1 when the file gives fewer bytes than it holds.
    int Read(void* buffer, uint64_t count);
    // 1 when every byte was written, else 0.
    int Write(const void* buffer, uint64_t count);
    int Seek(uint64_t offset);
    uint64_t Tell() const;
    int Close();
    void CloseHandles();

    // A read or write failed since the file was created or opened.
    bool Failed() const { return m_Failed; }

    WORD FormatTag() const { return Word(0); }
    WORD Channels() const { return Word(2); }
    DWORD SampleRate() const { return Dword(4); }
    DWORD AvgBytesPerSec() const { return Dword(8); }
    WORD BlockAlign() const { return Word(12); }
    WORD BitsPerSample() const { return Word(14); }
    WORD CbSize() const { return Word(16); }

    char m_FileName[kMaxPath];
    uint64_t m_Position = 0;
    uint64_t m_DataSize = 0;
    BYTE m_Header[40];
    int m_Mode = kClosed;
    int m_HeaderSize = 0;
    int m_hFile = -1;

private:
    bool SetName(const char* name);
    WORD Word(int at) const { return GetLE16(m_Header + at); }
    DWORD Dword(int at) const { return GetLE32(m_Header + at); }

    bool m_Failed = false;
};
