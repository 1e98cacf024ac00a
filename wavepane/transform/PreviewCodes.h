// The operations that preview through their per-channel effect objects, by operation code: which
// object of each operation channel runs a block, and what the end of the preview tells it.
//
// An operation previews by putting its values into the objects of the operation channels, then
// (PreviewMode on) CTransformOperation::StartPreview: Status becomes its code and playback of the
// selection starts; each player buffer is then read, run through `process` of the code's entry
// here for every operation channel, and played. A new operation whose object runs a block as
// `LastArray` (on the last block) and `Process(in, out)` needs one line in the table of
// PreviewCodes.cpp: {code, effect kind, &ProcessChannel<Itf>}; one that does more per block
// (Fade's gains) has a process function of its own, and one that holds state past the preview a
// function for `end`.
#pragma once

#include "wavepane/transform/ChannelEffects.h"

#include <cstdint>

class CAudioEditor3;

namespace wavepane::preview {

// What the block in hand tells an effect.
struct CPreviewBlock {
    int64_t frames = 0;  // frames read (0 for a generator)
    int64_t durationMs = 0;  // their length, or the generator's block length
    bool last = false;  // the block reaches the end of the selection
    float fadeStart = 0;  // Fade: the gain at the block's start and end, percent
    float fadeEnd = 0;
};

using ProcessFn = HRESULT (*)(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY** in, SAFEARRAY** out);
using EndFn = void (*)(IUnknown* effect);

struct CPreviewCode {
    int code;
    EffectKind kind;  // the control's object of each operation channel (m_pEffects)
    ProcessFn process;  // one channel's block: a new output array in *out
    EndFn end;  // Stop of the preview, per operation channel (null: nothing)
    bool generator;  // makes its signal: no block is read, `in` is null
};

// The entry of an operation code, or null when the code has no preview through its objects.
const CPreviewCode* FindPreviewCode(int code);

// LastArray on the last block, then Process.
template <class Itf>
HRESULT ProcessChannel(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY** in, SAFEARRAY** out)
{
    CComPtr<Itf> fx;
    if (!effect || FAILED(effect->QueryInterface(InterfaceId<Itf>::value, reinterpret_cast<void**>(&fx))) || !fx)
        return E_NOINTERFACE;
    if (block.last) fx->put_LastArray(VARIANT_TRUE);
    return fx->Process(in, out);
}

// What Stop undoes of a preview: the objects' `end`, the channel selection of the operation.
void EndPreview(CAudioEditor3& e);

}  // namespace wavepane::preview
