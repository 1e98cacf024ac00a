// Outside components made on demand and the settings of the control's environment.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/view/EventCallbacks.h"

#include <cstring>
#include <sys/stat.h>

using namespace wavepane;

namespace {

// Each class id is paired with the interface requested from it in EnableComponent.
constexpr CLSID CLSID_Glimmerfold = MakeGuid("CD4D7B0F-45C6-4BB2-A1E7-54D1754E7FC5");
constexpr IID IID_Glimmerfold = MakeGuid("57D1C86A-1747-4B8C-AD2C-24C9FFF41D83");
constexpr CLSID CLSID_Hollowbrim = MakeGuid("D0D8E936-1CD8-4C1B-9BC3-80DF89FB371F");
constexpr IID IID_Hollowbrim = MakeGuid("FA6D9344-8C92-4521-8B4B-CCD9E2E69F33");
constexpr CLSID CLSID_DtmfGenerator = MakeGuid("AF975D6D-B0A3-4528-A6D3-28FF23AA5B13");
constexpr IID IID_DtmfGenerator = MakeGuid("66CA2571-23FE-41FE-A319-D25A8BCD10F7");
constexpr CLSID CLSID_DtmfRecognizer = MakeGuid("91A9B976-D31E-49B8-BA0F-8ED36AC13E8E");
constexpr IID IID_DtmfRecognizer = MakeGuid("74D864D1-041B-427F-AD58-51387227B59A");

// The drive and folder of a path: everything up to and including its last separator.
std::string FolderOf(const std::string& path)
{
    // "/tmp/x.tmp" gives "/tmp/" and a bare "x.tmp" gives an empty string. A folder needs its
    // closing slash to be kept whole: "/var/tmp/" stays, but "/var/tmp" gives "/var/".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Turns one optional component on, with which choosing it. The switch works in one direction: a
// flag that is already on, or a false value, returns at once, so nothing is unbound here. A failed
// start shows a message and still returns S_OK, and the caller sees it from the flag staying off,
// after which another try is possible.
HRESULT CAudioEditor3::EnableComponent(VARIANT_BOOL& flag, VARIANT_BOOL value, int which)
{
    if (flag || !value) return S_OK;
    bool bound = false;
    switch (which) {
    case 0: {  // DirectX plug-ins
        CComPtr<IUnknown> host;
        if (SUCCEEDED(AtlCreateRunning(CLSID_Glimmerfold, host, IID_Glimmerfold))) {
            // The members are replaced only once the new sink exists. If advising fails, the local
            // pointer releases the new host and the old members stay untouched.
            if (auto* sink = MakeAdvisedSink<CAudioDXTransformCallback>(host, this)) {
                ReleaseSink(m_pDXCallback);
                m_pDXCallback = sink;
                m_pDXHost = host;
                bound = true;
            }
        }
        if (!bound) ShowError("Glimmerfold is not registered.");
        break;
    }
    case 1: {  // VST plug-ins
        CComPtr<IUnknown> host;
        if (SUCCEEDED(AtlCreateRunning(CLSID_Hollowbrim, host, IID_Hollowbrim))) {
            if (auto* sink = MakeAdvisedSink<CAudioVSTTransformCallback>(host, this)) {
                ReleaseSink(m_pVSTCallback);
                m_pVSTCallback = sink;
                m_pVSTHost = host;
                bound = true;
            }
        }
        if (!bound) ShowError("Hollowbrim is not registered.");
        break;
    }
    case 2:
        // The recorder object creates and keeps the component itself. Once this flag is on,
        // put_RecorderType accepts type 2.
        bound = m_RecorderObj && m_RecorderObj->BindDirectXRecorder();
        if (!bound) ShowError("Quillmere is not registered.");
        break;
    case 3:
        // Works as in the case above, with the playback object owning the player; a missing
        // playback object counts as not bound.
        bound = m_PlaybackObj && m_PlaybackObj->BindStandardPlayer();
        if (!bound) ShowError("Bellcourt is not registered.");
        break;
    case 4: {
        CComPtr<IUnknown> generator, recognizer;
        // Generator and recognizer are enabled together or not at all. Events are taken from the
        // recognizer alone, and neither pointer is stored before its sink is in place.
        if (SUCCEEDED(AtlCreateRunning(CLSID_DtmfGenerator, generator, IID_DtmfGenerator)) &&
            SUCCEEDED(AtlCreateRunning(CLSID_DtmfRecognizer, recognizer, IID_DtmfRecognizer))) {
            if (auto* sink = MakeAdvisedSink<CAudioDTMFSignalsCallback>(recognizer, this)) {
                ReleaseSink(m_pDTMFCallback);
                m_pDTMFCallback = sink;
                m_pDtmfGenerator = generator;
                m_pDtmfRecognizer = recognizer;
                bound = true;
            }
        }
        if (!bound) ShowError("Pipwright is not registered.");
        break;
    }
    }
    // The flag goes on only when the component and its advise both succeeded.
    if (bound) flag = value;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::put_DXTransformEnabled(VARIANT_BOOL v)
{
    return ComBoundary([&] { return EnableComponent(m_DXTransformEnabled, v, 0); });
}
STDMETHODIMP CAudioEditor3::put_VSTTransformEnabled(VARIANT_BOOL v)
{
    return ComBoundary([&] { return EnableComponent(m_VSTTransformEnabled, v, 1); });
}
STDMETHODIMP CAudioEditor3::put_DXRecordEnabled(VARIANT_BOOL v)
{
    return ComBoundary([&] { return EnableComponent(m_DXRecordEnabled, v, 2); });
}
STDMETHODIMP CAudioEditor3::put_PlayerEnabled(VARIANT_BOOL v)
{
    return ComBoundary([&] { return EnableComponent(m_PlayerEnabled, v, 3); });
}
STDMETHODIMP CAudioEditor3::put_DTMFEnabled(VARIANT_BOOL v)
{
    return ComBoundary([&] { return EnableComponent(m_DTMFEnabled, v, 4); });
}

// Creates the audio-file component at first use and keeps it for later calls. SaveFile and
// GetIAudioFile depend on it.
HRESULT CAudioEditor3::EnsureAudioFile()
{
    if (m_pAudioFile) return S_OK;
    if (FAILED(m_pAudioFile.CoCreateInstance(CLSID_AudioFile3)) || !m_pAudioFile) {
        // Leaves the member empty, so the next call tries again.
        m_pAudioFile.Release();
        ShowError("Songcrate is not registered.");
        return ReportEditorError(kErrNotInstalled);
    }
    // Applied only to a component created here. One that was already held returned above and keeps
    // its format.
    m_pAudioFile->SetFormatVOX(8000);
    return S_OK;
}

// The same create-once pattern for the compression component. Both OpenReadStream and
// OpenWriteStream call it before they ask for the codec.
HRESULT CAudioEditor3::EnsureAudioCompress()
{
    if (m_pAudioCompress) return S_OK;
    if (FAILED(AtlCreateRunning(CLSID_AudioCompress, m_pAudioCompress, IID_IAudioCompress))) {
        m_pAudioCompress.Release();
        ShowError("Knotwillow is not registered.");
        return ReportEditorError(kErrNotInstalled);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3::GetIAudioFile(IUnknown** AudioFile)
{
    if (!AudioFile) return E_POINTER;
    *AudioFile = nullptr;
    return ComBoundary([&]() -> HRESULT {
        HRESULT hr = EnsureAudioFile();
        if (FAILED(hr)) return hr;
        // QueryInterface gives the caller a reference of its own, independent of the one kept in
        // the member.
        return m_pAudioFile->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(AudioFile));
    });
}

STDMETHODIMP CAudioEditor3::GetIAudioCompress(IUnknown** AudioCompress)
{
    if (!AudioCompress) return E_POINTER;
    *AudioCompress = nullptr;
    // Unlike GetIAudioFile, this getter does not create the component, so it fails until a stream
    // has been opened or another call to EnsureAudioCompress has succeeded.
    if (!m_pAudioCompress) return E_POINTER;
    return m_pAudioCompress->QueryInterface(IID_IAudioCompress, reinterpret_cast<void**>(AudioCompress));
}

STDMETHODIMP CAudioEditor3::SetIAudioFile(IUnknown* NewAudioFile)
{
    // The member must be empty before its address is passed to QueryInterface, otherwise the old
    // reference would be lost. With a null argument it stays empty, and EnsureAudioFile makes a
    // new component when next needed.
    m_pAudioFile.Release();
    if (NewAudioFile) NewAudioFile->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&m_pAudioFile));
    m_HostAudioFile = true;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    return ComBoundary([&] {
        // The length comes from the BSTR itself. A null name becomes an empty string, which
        // matches none of the names below.
        const std::u16string name = ParamName ? std::u16string(ParamName, SysStringLen(ParamName)) : std::u16string();
        auto label = [&](int index) {
            CComVariant text;
            // A value that cannot be turned into text leaves the label as it was.
            if (FAILED(VariantChangeType(&text, &ParamValue, 0, VT_BSTR))) return;
            // At most nine characters and the terminator.
            const UINT n = std::min<UINT>(SysStringLen(text.bstrVal), 9);
            // Clearing the whole entry first supplies the terminator and removes the rest of a
            // longer old label. A text of 12 characters is cut to its first 9.
            std::memset(m_UnitLabels[index], 0, sizeof(m_UnitLabels[index]));
            if (n) std::memcpy(m_UnitLabels[index], text.bstrVal, n * sizeof(OLECHAR));
        };
        // The plug-in hosts take their keys through interfaces of their own (view Parts).
        if (name == u"DXFileNameXMLStore" && m_DXTransformEnabled) return S_OK;
        if (name == u"VSTFileNameXMLStore" && m_VSTTransformEnabled) return S_OK;
        if (name == u"Smpl")
            label(1);
        else if (name == u"Hz")
            label(0);
        else if (name == u"Hms")
            label(2);
        else if (name == u"Frm")
            label(3);
        else if (name == u"dB")
            label(4);
        else if (name == u"RAWCompressType") {
            // The value is converted into a separate variant, so a failed conversion keeps the
            // previous type.
            CComVariant v;
            if (SUCCEEDED(VariantChangeType(&v, &ParamValue, 0, VT_I4))) m_RawCompressType = v.lVal;
        }
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::get_TempDirectory(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    // While a document is open, the answer is the folder its current file really lies in, which
    // can differ from a setting changed since. The stored setting is returned only without a
    // document.
    if (CUndoRecord* r = CurrentRecord()) {
        *pVal = SysAllocStringUtf8(FolderOf(r->m_FileName));
        return S_OK;
    }
    return m_TempDirectory.CopyTo(pVal);
}

STDMETHODIMP CAudioEditor3::put_TempDirectory(BSTR newVal)
{
    return ComBoundary([&]() -> HRESULT {
        // The last separator ends the folder, so the host should pass a closing slash. An empty
        // result is refused, and so is a folder that comes within 16 characters of kMaxPath, which
        // keeps room for a file name behind it.
        const std::string folder = FolderOf(BstrToUtf8(newVal));
        struct stat st;
        // A folder that exists and that this user may create files in.
        if (folder.empty() || folder.size() >= CAudioTempFile::kMaxPath - 16 || stat(folder.c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return ReportEditorError(kErrInvalidArgument);
        m_TempDirectory = CComBSTR(folder);
        CleanupStaleTempFiles();
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::get_TempFileName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    // The temporary file name that the host sees is the clipboard file, not the document's own
    // file.
    return m_ClipboardFile.CopyTo(pVal);
}

STDMETHODIMP CAudioEditor3::put_TempFileName(BSTR newVal)
{
    const std::string name = BstrToUtf8(newVal);
    const size_t dot = name.find_last_of('.');
    // Unsuitable names are ignored with S_OK: no dot, nothing after the dot, or too long. The old
    // name then stays in force.
    if (dot == std::string::npos || dot + 1 == name.size() || name.size() >= CAudioTempFile::kMaxPath) return S_OK;
    std::string ext = name.substr(dot + 1);
    // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes
    // can produce.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The comparison is made in lower case, so "clip.WAV" is ignored as well, while "clip.tmp" is
    // stored.
    if (ext == "wav") return S_OK;
    m_ClipboardFile = CComBSTR(name);
    return S_OK;
}
