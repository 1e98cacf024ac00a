// Lanternby's audio-information object: the tags and markers of one file, read from and written
// into files of every format through TagStore.
#pragma once

#include "suite/files/FilesCom.h"
#include "suite/files/TagStore.h"

// COM shell around a TagStore. The object keeps no file open between calls as a member of its own:
// the file name is given anew to each read and write, so tags read from one file can be written
// into another.
class CAudioInformation : public CComObjectRootEx,
                          public CComCoClass<CAudioInformation, &CLSID_AudioInformation>,
                          public IDispatchImpl<IAudioInformation>,
                          public ISupportErrorInfoImpl<&IID_IAudioInformation> {
public:
    BEGIN_COM_MAP(CAudioInformation)
    COM_INTERFACE_ENTRY(IAudioInformation)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioInformation)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    // Fills the store that all the properties below work on. Failure is reported both by the
    // HRESULT and by a Result of 0.
    STDMETHOD(ReadFromFile)(BSTR FileName, LONG* Result) override;
    STDMETHOD(WriteToFile)(BSTR FileName, LONG* Result) override;
    // The version is held in this object, not in the store, and is handed over with each read and
    // write.
    STDMETHOD(get_Mp3TagInfoVersion)(SHORT* pVal) override;
    STDMETHOD(put_Mp3TagInfoVersion)(SHORT newVal) override;
    // This switch and the WMA one live in the store itself, so they need no passing on when a file
    // is read or written.
    STDMETHOD(get_MarkersEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkersEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_WmaEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_WmaEnabled)(VARIANT_BOOL newVal) override;
    // The text tags share two helpers. Each property names its field by a pointer to member, so a
    // new text tag needs only a TagValues field and two such lines.
    STDMETHOD(get_Album)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::album, pVal); }
    STDMETHOD(put_Album)(BSTR newVal) override { return PutText(&suitefiles::TagValues::album, newVal); }
    STDMETHOD(get_Artist)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::artist, pVal); }
    STDMETHOD(put_Artist)(BSTR newVal) override { return PutText(&suitefiles::TagValues::artist, newVal); }
    STDMETHOD(get_Comments)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::comments, pVal); }
    STDMETHOD(put_Comments)(BSTR newVal) override { return PutText(&suitefiles::TagValues::comments, newVal); }
    STDMETHOD(get_Copyright)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::copyright, pVal); }
    STDMETHOD(put_Copyright)(BSTR newVal) override { return PutText(&suitefiles::TagValues::copyright, newVal); }
    STDMETHOD(get_Title)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::title, pVal); }
    STDMETHOD(put_Title)(BSTR newVal) override { return PutText(&suitefiles::TagValues::title, newVal); }
    // Year and track are numbers, so they can't use the text helpers and have bodies of their own
    // that turn negative values into 0.
    STDMETHOD(get_Year)(LONG* pVal) override;
    STDMETHOD(put_Year)(LONG newVal) override;
    STDMETHOD(get_URL)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::url, pVal); }
    STDMETHOD(put_URL)(BSTR newVal) override { return PutText(&suitefiles::TagValues::url, newVal); }
    STDMETHOD(get_Track)(LONG* pVal) override;
    STDMETHOD(put_Track)(LONG newVal) override;
    STDMETHOD(get_EncodedBy)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::encodedBy, pVal); }
    STDMETHOD(put_EncodedBy)(BSTR newVal) override { return PutText(&suitefiles::TagValues::encodedBy, newVal); }
    STDMETHOD(get_Composer)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::composer, pVal); }
    STDMETHOD(put_Composer)(BSTR newVal) override { return PutText(&suitefiles::TagValues::composer, newVal); }
    STDMETHOD(get_Genre)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::genre, pVal); }
    STDMETHOD(put_Genre)(BSTR newVal) override { return PutText(&suitefiles::TagValues::genre, newVal); }
    STDMETHOD(get_OriginalArtist)(BSTR* pVal) override { return GetText(&suitefiles::TagValues::originalArtist, pVal); }
    STDMETHOD(put_OriginalArtist)(BSTR newVal) override
    {
        return PutText(&suitefiles::TagValues::originalArtist, newVal);
    }
    // Position and Length are passed on without conversion. Their unit is not fixed in this class.
    STDMETHOD(AddMarker)(LONG Position, LONG Length) override;
    STDMETHOD(RemoveMarker)() override;
    STDMETHOD(get_MarkerCount)(LONG* pVal) override;
    STDMETHOD(get_MarkerNum)(LONG* pVal) override;
    // Selects the marker, counted from 1, that the marker properties and the parameter methods
    // below then use.
    STDMETHOD(put_MarkerNum)(LONG newVal) override;
    STDMETHOD(get_MarkerPosition)(LONG* pVal) override;
    STDMETHOD(put_MarkerPosition)(LONG newVal) override;
    STDMETHOD(get_MarkerLength)(LONG* pVal) override;
    STDMETHOD(put_MarkerLength)(LONG newVal) override;
    STDMETHOD(get_MarkerLabel)(BSTR* pVal) override;
    STDMETHOD(put_MarkerLabel)(BSTR newVal) override;
    STDMETHOD(get_MarkerNote)(BSTR* pVal) override;
    STDMETHOD(put_MarkerNote)(BSTR newVal) override;
    // Parameters are name and value pairs on the selected marker. The value is kept as text, so a
    // number put in comes back from GetMarkerParam as a string.
    STDMETHOD(SetMarkerParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetMarkerParam)(BSTR ParamName, VARIANT* ParamValue) override;

private:
    HRESULT Fail(const suitefiles::Status& st);
    // Common answer of the marker properties when nothing is selected: an invalid-argument error
    // with a text.
    HRESULT NoMarker();
    // Reads the tag that the member pointer names. It hides the suitefiles functions of the same
    // name, as PutText below does, so those need their namespace in the method bodies.
    HRESULT GetText(std::string suitefiles::TagValues::*field, BSTR* out);
    HRESULT PutText(std::string suitefiles::TagValues::*field, BSTR value);

    // Sole owner of the tags, the markers, the selection and the two switches.
    suitefiles::TagStore m_store;
    // Holds 1 for ID3v1 or 2 for ID3v2. The setter lets nothing else in, so ID3v2 applies until a
    // caller chooses otherwise.
    SHORT m_version = 2;
};
