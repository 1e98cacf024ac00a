// Saving the document or its selection through an audio-file component. The output is written
// under a sibling name and renamed onto the user's path only when it is complete, so a cancelled or
// failed save never leaves a partial file there.
#include "wavepane/document/AudioEditor3.h"

#include "platform/files/LinkTarget.h"

#include "wavepane/document/AudioEditor3FileInfo.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/EndOperationGuard.h"
#include "wavepane/document/TempFileNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

using namespace wavepane;

namespace {

// Resolves links and dot segments so that two spellings of one file compare equal. The weak form
// accepts a path whose last parts do not exist yet, as with a new save target. On an error the
// path comes back unchanged.
std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : p.string();
}

// "<folder>/.<stem>-<random><ext>": the extension stays last, so the component picks the same
// encoder as for the user's name.
std::string SiblingName(const std::string& path)
{
    const std::filesystem::path p(path);
    // Seeded once and shared by later calls, so successive names differ within a run.
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[20];
        std::snprintf(tag, sizeof(tag), "%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
        // For "/a/song.wav" and the tag 0012ab34 this gives "/a/.song-0012ab34.wav". Staying in
        // the same folder lets the later rename work within one file system.
        const std::filesystem::path s =
            p.parent_path() / ("." + p.stem().string() + "-" + tag + p.extension().string());
        struct stat st;
        // lstat does not follow links, so a dangling link with this name still counts as taken.
        if (::lstat(s.c_str(), &st) != 0) return s.string();
    }
    // An empty result tells the caller that a hundred names in a row were taken.
    return std::string();
}

}  // namespace

// Tells whether a path names a file the document still depends on: the undo list's names, the
// files of the undo records, the clipboard file or the pieces of a split. SaveFile and Save refuse
// such a target through CheckSaveTarget.
bool CAudioEditor3::OwnsFile(const std::string& path) const
{
    const std::string target = Canonical(path);
    auto same = [&](const std::string& name) { return !name.empty() && Canonical(name) == target; };
    if (CUndoList* list = History()) {
        for (const std::string& name : list->m_FileNames)
            if (same(name)) return true;
        // The current record can lie in the middle of the chain. Going back to the first one and
        // then forward also covers the records that redo would need.
        if (CUndoRecord* r = list->m_pCurrent) {
            while (r->m_pPrev) r = r->m_pPrev;
            for (; r; r = r->m_pNext)
                if (same(r->m_FileName)) return true;
        }
    }
    if (same(BstrToUtf8(m_ClipboardFile))) return true;
    if (m_MarkersObj)
        for (const CComBSTR& name : m_MarkersObj->m_SplitFiles)
            if (same(BstrToUtf8(name))) return true;
    return false;
}

// Copies the current record's audio, or its selection, through the component into a sibling file
// and renames that at the end. The caller must have checked that a document exists, because the
// record is used without a null test. The result is S_OK, an error, or E_ABORT when the save was
// cancelled.
HRESULT CAudioEditor3::SaveTempToFile(IAudioFile3* file, BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList,
                                      LONG formatType)
{
    m_ProgressScale = 100;
    double ratio = 1.0;
    CUndoRecord* record = CurrentRecord();
    CAudioTempFile source;
    if (!source.Open(record->m_FileName, CAudioTempFile::kRead)) return ReportEditorError(kErrMemory);
    // Renaming onto a link would replace the link itself, so the file behind it is looked up first
    // and the sibling is made next to that file.
    const std::string target = platformfiles::LinkTarget(BstrToUtf8(FileName));  // a link keeps linking
    const std::string sibling = SiblingName(target);
    if (sibling.empty()) return ReportEditorError(kErrFileAccess);
    const CComBSTR siblingName(sibling);

    HRESULT hr = file->OpenWrite(siblingName, formatType);
    // A success code other than S_OK also counts as a refusal and is turned into E_FAIL, so that
    // the caller does not take it for a finished save.
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;

    bool cancelled = false;
    // Declared outside the lambda so that the cleanup below reaches the array whichever return
    // ended the copy.
    SAFEARRAY* array = nullptr;
    hr = ComBoundary([&]() -> HRESULT {
        CComPtr<IAudioInfo> info;
        if (SUCCEEDED(file->get_AudioInfo(&info)) && info) {
            // The document's own values are preset, so a component that fills in nothing leaves
            // the ratio at 1.
            LONG channels = m_Channels, bits = m_SampleSize, rate = m_SampleRate;
            info->get_Channels(&channels);
            info->get_BitsPerSample(&bits);
            info->get_SampleRate(&rate);
            // Output rate over document rate, handed on to the marker writer. Saving 44100 Hz
            // audio at 22050 Hz gives 0.5.
            if (rate > 0 && m_SampleRate > 0) ratio = double(rate) / double(m_SampleRate);
        }
        uint64_t start = 0, end = record->m_DataBytes;
        if (Selected) {
            const int z = record->m_ZoomLevel;
            // Both ends are cut to the data size, and an end before the start is raised to it,
            // which makes the range empty instead of negative.
            start = std::min(record->m_SelStart[z], record->m_DataBytes);
            end = std::min(record->m_SelEnd[z], record->m_DataBytes);
            end = std::max(end, start);
        }
        m_Status = kStatusSaving;

        BYTE header[40] = {};
        const size_t headerSize = ComponentBlockHeader(source, header);
        // One second of audio per block: 16-bit stereo at 44100 Hz gives 2 * 44100 * 2 = 176400
        // bytes.
        const uint64_t block = uint64_t(m_SampleSize / 8) * uint64_t(m_SampleRate) * uint64_t(m_Channels);
        if (block == 0 || block > 0x7FFFFFFFull) return ReportEditorError(kErrMemory);
        array = SafeArrayCreateVector(VT_UI1, 0, ULONG(headerSize + block));
        if (!array) return ReportEditorError(kErrMemory);
        // The header stays at the front of the array, and the reads below fill in the audio behind
        // it.
        std::copy(header, header + headerSize, static_cast<BYTE*>(array->pvData));
        if (!source.Seek(start)) return ReportEditorError(kErrMemory);

        CMarkerCache regions;
        if (MarkersSaveList > 0)
            regions.Rebuild(record->m_Markers, record->m_MarkerCount, int64_t(m_SampleSize / 8) * m_Channels);
        uint64_t position = start;
        // The status was set to saving above. Once something sets it to 0, for example during the
        // progress event, the loop ends before the next block.
        while (m_Status != 0) {
            // The inner min keeps the unsigned subtraction from wrapping should position lie
            // beyond end; the result is then 0.
            int64_t n = int64_t(std::min<uint64_t>(block, end - std::min(end, position)));
            if (MarkersSaveList > 0) {
                int64_t s = int64_t(position);
                // The region search may move s. When it does, the file is repositioned before
                // reading, so audio outside the regions is skipped. No region found means no more
                // data.
                if (regions.FindPlayListRegion(MarkersSaveList, s, n, int64_t(end), 1)) {
                    if (uint64_t(s) != position) {
                        if (!source.Seek(uint64_t(s))) return ReportEditorError(kErrMemory);
                        position = uint64_t(s);
                    }
                } else {
                    n = 0;
                }
            }
            n = std::max<int64_t>(n, 0);
            // An earlier short block may have shrunk the array, so it is grown again before the
            // read writes into it.
            if (headerSize + uint64_t(n) > array->rgsabound[0].cElements) {
                SAFEARRAYBOUND b{ULONG(headerSize + uint64_t(n)), 0};
                if (FAILED(SafeArrayRedim(array, &b))) return ReportEditorError(kErrMemory);
            }
            const int got = n > 0 ? source.Read(static_cast<BYTE*>(array->pvData) + headerSize, uint64_t(n)) : 0;
            if (got < 0) return ReportEditorError(kErrMemory);
            if (got == 0) break;
            // The component gets its length from the array bounds, so a short read must cut the
            // array to header plus bytes read, or stale bytes would be written too.
            if (headerSize + size_t(got) < array->rgsabound[0].cElements) {
                SAFEARRAYBOUND b{ULONG(headerSize + size_t(got)), 0};
                if (FAILED(SafeArrayRedim(array, &b))) return ReportEditorError(kErrMemory);
            }
            position += uint64_t(got);
            const HRESULT w = file->WriteArray(&array);
            if (FAILED(w)) return w;
            const double part = end > start ? std::min(1.0, double(position - start) / double(end - start)) : 1.0;
            Fire_BlockOperation(LONG(std::trunc(part * 100)));
            Redraw();
        }
        // Has to be noted here, because the cleanup below sets the status to 0 in any case.
        cancelled = m_Status == 0;
        return S_OK;
    });
    if (array) SafeArrayDestroy(array);
    m_Status = 0;
    source.Close();
    // Closed on failure and cancel as well, and before the rename. An error from Close fails the
    // save unless an earlier error is already held.
    const HRESULT closed = file->Close();
    if (SUCCEEDED(hr) && FAILED(closed)) hr = closed;
    if (SUCCEEDED(hr) && cancelled) hr = E_ABORT;
    if (SUCCEEDED(hr)) {
        // Markers go into the sibling before the rename, so the user's path receives the file with
        // them already in place.
        WriteMarkersToFile(siblingName, Selected, MarkersSaveList, ratio);
        if (std::rename(sibling.c_str(), target.c_str()) != 0) hr = ReportEditorError(kErrFileAccess);
    }
    if (FAILED(hr)) {
        // Only a regular file is removed; a link or folder under that name is left alone.
        struct stat st;
        if (::lstat(sibling.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(sibling.c_str());
    }
    return hr;
}

// The checks SaveFile and Save share: S_OK with nothing to do, or an error, before any event.
HRESULT CAudioEditor3::CheckSaveTarget(BSTR FileName, bool& proceed)
{
    // proceed becomes true only after the last check. Callers therefore test it and not the
    // result, since S_OK is also returned when there is no document.
    proceed = false;
    if (Busy()) return ReportEditorError(kErrBusy);
    if (!HasDocument()) return S_OK;
    const std::string name = BstrToUtf8(FileName);
    if (name.empty()) return ReportEditorError(kErrInvalidArgument);
    // Never over the document's own files, whatever path names them.
    if (OwnsFile(name)) return ReportEditorError(kErrInvalidArgument);
    proceed = true;
    return S_OK;
}

// Writes through the component that EnsureAudioFile provides, in the format type given by the
// caller. Save differs in using the reader component and the document's own format.
STDMETHODIMP CAudioEditor3::SaveFile(BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList, LONG FormatType)
{
    bool proceed = false;
    HRESULT hr = CheckSaveTarget(FileName, proceed);
    if (!proceed) return hr;
    // Created after the checks, so a refused call returns without it, while later exits, including
    // errors, run its destructor.
    CEndOperationGuard<CAudioEditor3> end(this);
    return ComBoundary([&]() -> HRESULT {
        const int kind = GetFileKind(BstrToUtf8(FileName));
        if (kind == 2) return ReportEditorError(kErrAudioFormat);
        HRESULT r = EnsureAudioFile();
        if (FAILED(r)) return r;
        if (kind == 1 && !PrepareWma(m_pAudioFile)) return kHrFileFormat;
        r = SaveTempToFile(m_pAudioFile, FileName, Selected, MarkersSaveList, FormatType);
        if (SUCCEEDED(r)) Redraw();
        return r;
    });
}

// Needs m_pAudioFileReader to be present already; unlike SaveFile, it does not create a component.
STDMETHODIMP CAudioEditor3::Save(BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList)
{
    bool proceed = false;
    HRESULT hr = CheckSaveTarget(FileName, proceed);
    if (!proceed) return hr;
    CEndOperationGuard<CAudioEditor3> end(this);
    return ComBoundary([&]() -> HRESULT {
        const int kind = GetFileKind(BstrToUtf8(FileName));
        if (kind == 2) return ReportEditorError(kErrAudioFormat);
        if (!m_pAudioFileReader) return ReportEditorError(kErrNotInstalled);
        if (kind == 1 && !PrepareWma(m_pAudioFileReader)) return kHrFileFormat;
        IAudioFile3* f = m_pAudioFileReader;
        // The cases are the standard WAVE format tags. An unlisted tag leaves the format that the
        // component already has.
        switch (m_FormatTag) {
        case 1: f->SetFormatPCM(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask); break;
        case 2: f->SetFormatMSADPCM(m_SampleRate, m_Channels); break;
        case 6: f->SetFormatALaw(m_SampleRate, m_Channels); break;
        case 7: f->SetFormatMuLaw(m_SampleRate, m_Channels); break;
        case 17: f->SetFormatIMAADPCM(m_SampleRate, m_Channels, 2); break;
        case 49: f->SetFormatGSM610(m_SampleRate); break;
        default: break;
        }
        HRESULT r = SaveTempToFile(f, FileName, Selected, MarkersSaveList, 1000);
        if (SUCCEEDED(r)) Redraw();
        return r;
    });
}
