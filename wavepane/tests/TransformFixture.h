// A document of given PCM bytes for the effects host's tests, with access to its bytes, its
// selection, its channel marking and its Transform sub-object.
#pragma once

#include "EditorFixture.h"
#include "wavepane/document/AudioEditor3Channel.h"

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

namespace transformtest {

using editortest::EditorTest;

constexpr HRESULT kMemoryError = static_cast<HRESULT>(0x80040302);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80040308);

// Writes each value as two bytes, low byte first, keeping its low 16 bits: 500 (0x01F4) becomes F4
// 01 and -1 becomes FF FF.
inline std::vector<BYTE> Pcm16(const std::vector<int>& values)
{
    std::vector<BYTE> b;
    for (int v : values) {
        b.push_back(BYTE(v & 0xFF));
        b.push_back(BYTE((v >> 8) & 0xFF));
    }
    return b;
}

// The index counts samples across the channels, so channel c of stereo frame f is at 2 * f + c.
// The cast to int16_t restores the sign: FF FF is 65535, then -1.
inline int Sample16(const std::vector<BYTE>& b, size_t index)
{
    return int16_t(uint16_t(b[2 * index] | (b[2 * index + 1] << 8)));
}

class TransformTest : public EditorTest {
protected:
    // A document holding exactly these PCM bytes, adopted from a file of the test's own.
    CComPtr<IAudioEditor3> Document(int rate, int channels, int bits, const std::vector<BYTE>& pcm, int mask = 0)
    {
        // The counter outlives the fixture, so each document of the process gets a file name of
        // its own.
        static int serial = 0;
        const std::string name = testsupport::TempDir() + "/host" + std::to_string(++serial) + ".pcm";
        CAudioTempFile file;
        EXPECT_TRUE(file.Create(name.c_str(), rate, channels, bits, mask));
        if (!pcm.empty()) {
            EXPECT_TRUE(file.Write(pcm.data(), pcm.size()));
        }
        file.Close();
        CComPtr<IAudioEditor3> e = NewEditor();
        EXPECT_TRUE(e);
        // ASSERT cannot be used in a method that returns a value, so a null editor is handed back.
        if (!e) return e;
        EXPECT_EQ(e->OpenFileFromTmp(CComBSTR(name.c_str()), rate, bits, channels, mask), S_OK);
        return e;
    }

    // Reads the file of the current undo record, so after Undo it shows the restored state. No
    // record or an unreadable file gives an empty vector.
    static std::vector<BYTE> DocumentBytes(IAudioEditor3* e)
    {
        const CUndoRecord* r = Impl(e)->CurrentRecord();
        std::vector<BYTE> bytes;
        if (!r) return bytes;
        CAudioTempFile file;
        if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return bytes;
        bytes.resize(size_t(file.m_DataSize));
        if (!bytes.empty()) {
            EXPECT_EQ(file.Read(bytes.data(), bytes.size()), int(bytes.size()));
        }
        return bytes;
    }

    // Frames start..end-1 selected.
    static void Select(IAudioEditor3* e, int64_t start, int64_t end)
    {
        CAudioEditor3TestAccess impl = Impl(e);
        CUndoRecord* r = impl->CurrentRecord();
        // Frames become byte offsets: in 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, so frame
        // 100 starts at byte 400.
        const int64_t bpf = impl->SampleSize() / 8 * impl->Channels();
        const int z = r->m_ZoomLevel;
        r->m_SelStart[z] = uint64_t(start * bpf);
        r->m_SelEnd[z] = uint64_t(end * bpf);
        r->m_Selected = end > start ? 1 : 0;
    }

    // channel counts from 0, while put_Num counts from 1. A failed ASSERT leaves this helper but
    // not the test that called it.
    static void SetOperation(IAudioEditor3* e, int channel, bool on)
    {
        CComPtr<IAudioEditor3Channel> ch;
        ASSERT_EQ(e->get_Channels(&ch), S_OK);
        ASSERT_EQ(ch->put_Num(channel + 1), S_OK);
        ASSERT_EQ(ch->put_Operation(on ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }

    static std::vector<bool> OperationFlags(IAudioEditor3* e)
    {
        CAudioEditor3TestAccess impl = Impl(e);
        std::vector<bool> flags;
        for (int c = 0; c < impl->Channels(); ++c) flags.push_back(impl->ChannelsObject()->m_OperationFlags[c] != 0);
        return flags;
    }

    static CComPtr<IAudioEditor3Transform> Transform(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Transform> t;
        EXPECT_EQ(e->get_Transform(&t), S_OK);
        return t;
    }

    static bool UndoEnabled(IAudioEditor3* e)
    {
        VARIANT_BOOL v = 0;
        e->get_UndoEnabled(&v);
        return v != 0;
    }

    static LONG Status(IAudioEditor3* e)
    {
        // A getter that fails leaves -1, which cannot pass for the idle status 0.
        LONG s = -1;
        e->get_Status(&s);
        return s;
    }

    // Two of these sets, taken before and after an operation, show whether it left a file behind.
    static std::set<std::string> TempFolder()
    {
        std::set<std::string> names;
        if (DIR* d = opendir(testsupport::TempDir().c_str())) {
            while (dirent* ent = readdir(d)) names.insert(ent->d_name);
            closedir(d);
        }
        return names;
    }
};

}  // namespace transformtest
