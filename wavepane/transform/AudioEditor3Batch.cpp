// BatchProcess: a chain of effects described in XML, run by the suite's batch components over the
// selection block by block, as one undo step.
#include "interfaces/suite_batch.h"
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/TransformOperation.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cstring>

using namespace wavepane;

namespace {

// The batch objects of the control, made on first use: 0, or 9 after the message.
int EnsureBatchObjects(CComPtr<IUnknown>& transform, CComPtr<IUnknown>& buffer, CComPtr<IBatchTransform3>& batch,
                       CComPtr<IMediaFrame3>& frame)
{
    // The two objects are checked separately: if the second cannot be made, the first is kept and
    // the next call tries only the missing one.
    if (!transform) {
        CComPtr<IUnknown> unk;
        if (FAILED(AtlCreateRunning(CLSID_BatchTransform3, unk, IID_IBatchTransform3))) {
            CAudioEditor3::ShowError("Fernhatch is not registered.");
            return kErrNotInstalled;
        }
        transform = unk;
    }
    if (!buffer) {
        CComPtr<IUnknown> unk;
        if (FAILED(AtlCreateRunning(CLSID_MediaFrame3, unk, IID_IMediaFrame3))) {
            CAudioEditor3::ShowError("Ironmarl is not registered.");
            return kErrNotInstalled;
        }
        buffer = unk;
    }
    // The members hold plain IUnknown pointers, so the typed interfaces are asked for on every
    // call. An object lacking its interface gives the same error code, but without a message.
    transform->QueryInterface(IID_IBatchTransform3, reinterpret_cast<void**>(&batch));
    buffer->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&frame));
    return batch && frame ? 0 : kErrNotInstalled;
}

}  // namespace

HRESULT CAudioEditor3::BatchProcess(BSTR EffectsXml)
{
    CTransformOperation op(*this, kCodeBatchProcess);
    // An operation that may not start is no error for the caller.
    if (!op.CanStart()) return S_OK;
    CComPtr<IBatchTransform3> batch;
    CComPtr<IMediaFrame3> frame;
    if (const int error = EnsureBatchObjects(m_pBatchTransform, m_pBatchMediaBuffer, batch, frame)) return ReportEditorError(error);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // A failed call and a list that is not accepted are reported alike, before any file is opened
    // or the document touched.
    if (FAILED(batch->SetEffectList(EffectsXml, &accepted)) || !accepted) return ReportEditorError(kErrInvalidArgument);
    batch->Prepare(0);
    // The batch decides what each channel gets: the selection is saved, not widened.
    op.SelectChannels(false);
    // No audio is processed here in preview mode. The effect list set above stays with the batch
    // object in m_pBatchTransform, from which FillBatchPreview takes it block by block.
    if (m_PreviewMode != 0) {
        op.StartPreview();
        return S_OK;
    }

    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!op.Begin(target, source, &begun)) return begun;
    const uint64_t start = op.SelectionStart();
    const uint64_t selBytes = op.SelectionBytes();
    const int bpf = op.BytesPerFrame();
    const size_t headerBytes = size_t(source.m_HeaderSize);
    // One second of audio: at 44100 Hz with 4 bytes per frame, 176400 bytes.
    const uint64_t fullBlock = uint64_t(bpf) * uint64_t(m_SampleRate);
    CTransformOperation::Outcome outcome = CTransformOperation::kCommit;
    bool formatRefused = false;
    uint64_t done = 0;
    double time = 0;
    BYTE* data = nullptr;
    LONG size = 0;
    while (m_StopRequest == 0) {
        const uint64_t block = std::min(fullBlock, selBytes - done);
        if (block < 1) break;
        // The frame is resized only when the length changes. A selection of 400000 bytes at 176400
        // per block gives 176400, 176400 and 47200, so it is sized for the first and the last.
        // `size` starts at 0, so a size left from earlier use is never relied on.
        if (size != LONG(headerBytes + block)) {
            if (FAILED(frame->put_Size(LONG(headerBytes + block)))) {
                outcome = CTransformOperation::kFailed;
                break;
            }
            size = LONG(headerBytes + block);
        }
        // The pointer is fetched after any resize and on each pass, so one from before a put_Size
        // is not used.
        frame->GetData(&data);
        std::memcpy(data, source.m_Header, headerBytes);
        const int got = source.Read(data + headerBytes, block);
        // A read error fails the whole operation, while reading nothing just ends the loop and
        // keeps what was done.
        if (got < 0) outcome = CTransformOperation::kFailed;
        if (got <= 0) break;
        // Milliseconds from whole frames: 176400 bytes at 4 per frame and 44100 Hz give 1000. The
        // sum in `time` is the next block's start, counted from the selection start.
        const double duration = double(got / bpf) / m_SampleRate * 1000.0;
        if (op.Cancelled()) break;
        frame->put_StartTime(time);
        frame->put_Duration(duration);
        CComPtr<IUnknown> result;
        CComPtr<IMediaFrame3> processed;
        LONG resultSize = 0;
        BYTE* resultData = nullptr;
        // The outcome stays kCommit here, so blocks finished earlier are kept and the range ends
        // at the last of them.
        if (FAILED(batch->Process(frame, &result)) || !result ||
            FAILED(result->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&processed))))
            break;
        processed->get_Size(&resultSize);
        processed->GetData(&resultData);
        // Nothing behind the header: the loop ends and the rest stays as it was.
        if (!resultData || resultSize < 2 || size_t(resultSize) <= headerBytes) break;
        // The length check above must come first, since this compares a full header. The match is
        // byte for byte, so a result at half the sample rate is refused.
        if (std::memcmp(resultData, source.m_Header, headerBytes) != 0) {
            // Audio of another format cannot go into this document.
            formatRefused = true;
            break;
        }
        // Cut down to whole frames: 1003 bytes at 4 per frame become 1000, so the channels stay in
        // step in the target.
        const size_t pcm = (size_t(resultSize) - headerBytes) / size_t(bpf) * size_t(bpf);
        if (pcm > 0 && !target.Write(resultData + headerBytes, pcm)) {
            outcome = CTransformOperation::kFailed;
            break;
        }
        // Counts bytes taken from the source and not bytes written, because a result may be longer
        // or shorter than its input. Finish below needs the position where the processed part of
        // the source ends.
        done += uint64_t(got);
        time += duration;
        op.FireProgress(double(done) / double(selBytes));
        if (op.Cancelled()) break;
    }
    if (formatRefused) {
        // The operation is closed with kNothing before the error is reported, so blocks already
        // written to the target are not committed.
        op.Finish(target, source, CTransformOperation::kNothing, 0);
        return ReportEditorError(kErrInvalidOperation);
    }
    return op.Finish(target, source, outcome, start + done);
}

// Sends the next block of a running batch preview: reads it at m_StreamPos, runs it through the
// effects and passes it to SendBlock. It returns 0 both when a block was sent and when there is
// nothing to send, otherwise an error code.
HRESULT CAudioEditor3::FillBatchPreview()
{
    CUndoRecord* r = CurrentRecord();
    CComPtr<IBatchTransform3> batch;
    CComPtr<IMediaFrame3> frame;
    if (!r || !m_pBatchTransform || !m_pBatchMediaBuffer ||
        FAILED(m_pBatchTransform->QueryInterface(IID_IBatchTransform3, reinterpret_cast<void**>(&batch))) ||
        FAILED(m_pBatchMediaBuffer->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&frame))))
        return 0;
    const int bpf = playback::BytesPerFrame(*this);
    const int z = r->m_ZoomLevel;
    const uint64_t S0 = r->m_SelStart[z], S1 = std::min(r->m_SelEnd[z], r->m_DataBytes);
    // The inner minimum keeps the unsigned subtraction from wrapping: with S1 at 1000 and the
    // position at 1200 the rest is 0.
    const uint64_t n =
        playback::AlignDown(*this, std::min(playback::BlockBytes(*this), S1 - std::min(S1, r->m_StreamPos)));
    if (n == 0 || bpf <= 0) return 0;
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return kErrFileAccess;
    if (!file.Seek(r->m_StreamPos)) return 0;
    const size_t headerBytes = size_t(file.m_HeaderSize);
    LONG size = 0;
    frame->get_Size(&size);
    // BatchProcess uses the same frame object, so its present size is asked for and not assumed.
    if (size != LONG(headerBytes + n) && FAILED(frame->put_Size(LONG(headerBytes + n)))) return 0;
    BYTE* data = nullptr;
    frame->GetData(&data);
    std::memcpy(data, file.m_Header, headerBytes);
    const int got = file.Read(data + headerBytes, n);
    if (got <= 0) return 0;
    const uint64_t bytes = playback::AlignDown(*this, uint64_t(got));
    const double frameMs = 1000.0 / m_SampleRate;
    // Time counts from the selection start: 88200 bytes into it, at 4 bytes per frame and 44100
    // Hz, is 500 ms.
    frame->put_StartTime(double((r->m_StreamPos - std::min(r->m_StreamPos, S0)) / uint64_t(bpf)) * frameMs);
    frame->put_Duration(double(bytes / uint64_t(bpf)) * frameMs);
    // After a short read the frame is cut to the bytes that came in, so the effects do not process
    // leftovers behind them.
    if (bytes + headerBytes != uint64_t(headerBytes + n)) frame->put_Size(LONG(headerBytes + bytes));

    CComPtr<IUnknown> result;
    CComPtr<IMediaFrame3> processed;
    if (FAILED(batch->Process(frame, &result)) || !result ||
        FAILED(result->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&processed))))
        return 0;
    LONG resultSize = 0;
    BYTE* resultData = nullptr;
    processed->get_Size(&resultSize);
    processed->GetData(&resultData);
    if (!resultData || resultSize < 2 || size_t(resultSize) <= headerBytes) return 0;
    const size_t pcm = (size_t(resultSize) - headerBytes) / size_t(bpf) * size_t(bpf);
    SAFEARRAY* out = SafeArrayCreateVector(VT_UI1, 0, ULONG(playback::kPcmHeaderBytes + pcm));
    if (!out) return 0;
    BYTE* to = static_cast<BYTE*>(out->pvData);
    playback::WritePcmHeader(to, m_Channels, m_SampleRate, m_SampleSize);
    if (pcm) std::memcpy(to + playback::kPcmHeaderBytes, resultData + headerBytes, pcm);
    // Moves on by the source bytes read, whatever length the effects returned, and before the
    // send, so a block that fails to send is not repeated.
    r->m_StreamPos += bytes;
    const HRESULT hr = SendBlock(&out);
    // Percent of the selection: from 1000 to 5000 with the position at 2000 it is 25. The maximum
    // with 1 avoids dividing by zero when the selection is empty.
    const double progress =
        double(r->m_StreamPos - std::min(r->m_StreamPos, S0)) / double(std::max<uint64_t>(S1 - S0, 1)) * 100.0;
    if (SUCCEEDED(hr)) Fire_BlockOperation(LONG(std::clamp(progress, 0.0, 100.0)));
    // SendBlock does not take over the array; it is destroyed here whether the send worked or not.
    SafeArrayDestroy(out);
    return SUCCEEDED(hr) ? 0 : hr;
}
