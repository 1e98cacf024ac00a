// What every sub-object class of the control shares: its COM identity, the plain back pointer to
// the control, and the lookup that tells this server's objects from any other.
#pragma once

#include "wavepane/document/PendingMembers.h"

#include <algorithm>
#include <vector>

class CAudioEditor3;

template <class T, class Itf, const CLSID* pclsid, class Pending>
class CSubObject : public CComObjectRootEx,
                   public CComCoClass<T, pclsid>,
                   public Pending,
                   public IObjectWithSiteImpl<T> {
public:
    BEGIN_COM_MAP(CSubObject)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY(IObjectWithSite)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        Live().push_back(static_cast<T*>(this));
        return S_OK;
    }
    void FinalRelease()
    {
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), static_cast<T*>(this)), live.end());
    }

    // The object of this class behind an interface pointer, or null when it is not one of ours.
    static T* FromInterface(IUnknown* p)
    {
        if (!p) return nullptr;
        for (T* t : Live())
            if (static_cast<IUnknown*>(static_cast<Itf*>(t)) == p) return t;
        CComPtr<Itf> itf;
        if (FAILED(p->QueryInterface(InterfaceId<Itf>::value, reinterpret_cast<void**>(&itf))) || !itf) return nullptr;
        for (T* t : Live())
            if (static_cast<Itf*>(t) == itf.p) return t;
        return nullptr;
    }

    // Registration of a class script with the module's application identifier.
    static HRESULT RunRegistryScript(const char* script, bool bRegister)
    {
        return AtlRunScript(script, bRegister, {{"APPID", "{8483B6F5-C666-4B27-9BBB-A42816F42148}"}});
    }

    // The control, or null once it is gone.
    CAudioEditor3* m_pOwner = nullptr;

private:
    static std::vector<T*>& Live()
    {
        static std::vector<T*> live;
        return live;
    }
};

// Answers only for its interface and IDispatch (the Recorder).
template <class T, class Itf, const CLSID* pclsid, class Pending>
class CPlainSubObject : public CSubObject<T, Itf, pclsid, Pending> {
protected:
    using CSubObject<T, Itf, pclsid, Pending>::m_pOuterUnknown;

public:
    BEGIN_COM_MAP(CPlainSubObject)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    END_COM_MAP()
};

// Creates a sub-object by class identifier through the registry and finds our object behind it.
template <class T, class Itf>
HRESULT CreateSubObject(REFCLSID clsid, CComPtr<Itf>& itf, T*& object)
{
    object = nullptr;
    itf.Release();
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, InterfaceId<Itf>::value, reinterpret_cast<void**>(&itf));
    if (FAILED(hr) || !itf) return FAILED(hr) ? hr : E_NOINTERFACE;
    object = T::FromInterface(itf);
    if (!object) {
        itf.Release();
        return E_NOINTERFACE;
    }
    return S_OK;
}
