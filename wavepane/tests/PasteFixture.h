// What the paste, mix, clipboard, stream and conversion tests share: documents made from sample
// values, the document's bytes and samples, and the selection in frames.
#pragma once

#include "DocumentFixture.h"

#include <cmath>
#include <cstring>

namespace pastetest {

using namespace editortest;
using namespace doctest;

class PasteTest : public EditorTest {
protected:
    static void Select(IAudioEditor3* e, LONGLONG from, LONGLONG to)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(from);
        pos->put_EndSelect(to);
    }
    static void Cursor(IAudioEditor3* e, LONGLONG at)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_FALSE);
        pos->put_Current(at);
    }
    static std::pair<LONGLONG, LONGLONG> Selection(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        LONGLONG s = -1, t = -1;
        pos->get_StartSelect(&s);
        pos->get_EndSelect(&t);
        return {s, t};
    }
    static LONGLONG Frames(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        LONGLONG n = -1;
        pos->get_TotalSamples(&n);
        return n;
    }
    static std::vector<uint8_t> DocumentBytes(IAudioEditor3* e)
    {
        CAudioTempFile t;
        if (!Impl(e)->CurrentRecord() || !t.Open(Impl(e)->CurrentRecord()->m_FileName, CAudioTempFile::kRead))
            return {};
        std::vector<uint8_t> pcm(size_t(t.m_DataSize));
        if (!pcm.empty()) t.Read(pcm.data(), pcm.size());
        return pcm;
    }
    // Little-endian samples of `bits` (8-bit unsigned, 24-bit as their 24-bit value).
    static std::vector<uint8_t> Pcm(const std::vector<int32_t>& v, int bits)
    {
        std::vector<uint8_t> b;
        for (int32_t x : v) {
            const uint32_t u = uint32_t(bits == 8 ? x & 0xFF : x);
            for (int i = 0; i < bits / 8; ++i) b.push_back(uint8_t(u >> (8 * i)));
        }
        return b;
    }
    static std::vector<int32_t> Samples(const std::vector<uint8_t>& b, int bits)
    {
        std::vector<int32_t> v;
        const int n = bits / 8;
        for (size_t at = 0; at + size_t(n) <= b.size(); at += size_t(n)) {
            uint32_t u = 0;
            for (int i = 0; i < n; ++i) u |= uint32_t(b[at + size_t(i)]) << (8 * i);
            if (bits == 16)
                v.push_back(int16_t(u));
            else if (bits == 24)
                v.push_back(int32_t(u << 8) >> 8);
            else
                v.push_back(int32_t(u));
        }
        return v;
    }
    // Inserts the samples at the cursor (or in place of the selection).
    static void Put(IAudioEditor3* e, const std::vector<int32_t>& v, int bits)
    {
        const std::vector<uint8_t> b = Pcm(v, bits);
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(b.size()));
        if (!b.empty()) std::memcpy(a->pvData, b.data(), b.size());
        ASSERT_EQ(e->PutAudioArray(&a), S_OK);
        SafeArrayDestroy(a);
    }
    // A new document of these samples.
    static void Make(IAudioEditor3* e, int rate, int channels, int bits, int mask, const std::vector<int32_t>& v)
    {
        ASSERT_EQ(e->New(rate, channels, bits, mask), S_OK);
        Put(e, v, bits);
    }
    // The internal clipboard holds these samples (in a document of that format, then closed).
    static void Clip(IAudioEditor3* e, int rate, int channels, int bits, int mask, const std::vector<int32_t>& v)
    {
        Make(e, rate, channels, bits, mask, v);
        Select(e, 0, LONGLONG(v.size() / size_t(channels)));
        ASSERT_EQ(e->Copy(), S_OK);
    }
    static std::vector<int32_t> Repeat(size_t n, int32_t value) { return std::vector<int32_t>(n, value); }
};

}  // namespace pastetest
