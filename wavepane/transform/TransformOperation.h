// The frame every per-channel transform operation runs in: entry checks, the channel selection,
// the live preview start, and the edit of the selection block by block (one second per block)
// with progress, cancel and one undo step.
#pragma once

#include "wavepane/document/AudioTempFile.h"
#include "wavepane/transform/TransformStage.h"

#include <cstdint>

class CAudioEditor3;
class CAudioEditor3Channel;

class CTransformOperation {
public:
    CTransformOperation(CAudioEditor3& editor, int code);

    // A document with a selection and at least one operation channel, nothing else running.
    bool CanStart() const;
    // The same for the generators, which need no selection.
    bool CanGenerate() const;
    // The method's own preview plays: its parameters may change live.
    bool LiveUpdate() const;

    // Saves the channel selection into the control; with allChannels every channel of the
    // document takes part until RestoreChannels.
    void SelectChannels(bool allChannels);
    void RestoreChannels();
    bool IsOperationChannel(int channel) const;
    int Channels() const;

    // The selection in frames and bytes (start inclusive, end exclusive).
    int64_t SelectionFrames() const;
    uint64_t SelectionBytes() const;
    int BytesPerFrame() const;

    // Status = the code, then the control's own playback of the selection through the effects.
    HRESULT StartPreview();

    // Puts an operation's values into the object of every operation channel: `puts(fx)` returns
    // the first failure of its puts. A missing object fails with error 9, a refused value with
    // error 8; both restore the channel selection.
    template <class Stage, class Puts>
    HRESULT Configure(Stage& stage, Puts&& puts);

    // Edits the document: copies up to the selection, runs it through the stage block by block
    // and commits one undo step. The effect arrays carry the frame's header, or with fileHeader
    // the first 18 bytes of the document file's own. S_OK (also after a cancel or when nothing
    // was processed), error 2 when the edit cannot begin or a read, write or allocation fails,
    // error 8 when an effect refuses a value. The channel selection is restored in every case.
    HRESULT Run(CTransformStage& stage, bool fileHeader = false);
    // After Configure: StartPreview when the control is in preview mode (S_OK whatever it
    // returns), else Run.
    HRESULT PreviewOrRun(CTransformStage& stage);
    // After Run: a channel's Process failed on a block (what came before it was committed).
    bool ProcessFailed() const { return m_ProcessFailed; }

    // The pieces of the edit for operations with a loop of their own.
    // BeginEdit, then Status = the code; false when the edit did not begin, with *result the
    // method's answer (error 2, or S_OK after a cancel) and the channel selection restored.
    bool Begin(CAudioTempFile& target, CAudioTempFile& source, HRESULT* result);
    enum Outcome { kCommit, kNothing, kFailed, kRefused };
    // Restores the channel selection and ends the edit: kCommit copies the rest of the source
    // from the data offset `resume` and adds the undo step (unless Stop came meanwhile); the other
    // outcomes discard the target (S_OK, error 2, error 8). EndOperation is fired once.
    HRESULT Finish(CAudioTempFile& target, CAudioTempFile& source, Outcome outcome, uint64_t resume);
    bool Cancelled() const;
    // The effect-array header of the frame: tag 0x9999, `channels` channels of the source's format.
    void MakeHeader(BYTE* header, const CAudioTempFile& source, int channels = 1) const;
    void MakeHeader(BYTE* header, uint32_t rate, WORD cbSize, int channels) const;
    // BlockOperation for `part` (0..1) of the selection, on the scale the copies use.
    void FireProgress(double part);
    // The selection start as a data offset.
    uint64_t SelectionStart() const;
    int OperationCount() const;
    CAudioEditor3& Editor() const { return m_Editor; }
    CAudioEditor3Channel* ChannelObject() const;

    // The run's sample scale (see CEffectSampleConverter): 0, or the level 24- and 32-bit samples
    // are handed at.
    double SampleScale() const;
    void SetSampleScale(double scale);
    // The percentage of the progress scale the operation's own part takes.
    void SetProgressScale(int percent);
    // Stop was called during the run.
    bool StopRequested() const;
    // A generator's preview produces `ms` milliseconds from the start.
    void SetGeneratorPreview(LONG ms);

private:
    HRESULT Refused(int code);

    CAudioEditor3& m_Editor;
    int m_Code;
    bool m_Saved = false;
    bool m_ProcessFailed = false;
};

template <class Stage, class Puts>
HRESULT CTransformOperation::Configure(Stage& stage, Puts&& puts)
{
    for (int c = 0; c < Channels(); ++c) {
        if (!IsOperationChannel(c)) continue;
        auto* fx = stage.Effect(c);
        if (!fx) return Refused(9);
        if (FAILED(puts(fx))) return Refused(8);
    }
    return S_OK;
}
