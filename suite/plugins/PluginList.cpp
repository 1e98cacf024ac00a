/*
 * Keeps the entries of a plug-in host and answers questions about the selected one. Nearly all
 * members go through Current or Control, which turn the selection and a parameter number into a
 * pointer, or null when out of range; the members report that null as E_INVALIDARG. Settings live
 * in each entry's values, parallel to its controls.
 */
#include "suite/plugins/PluginList.h"

#include "suite/plugins/PluginPage.h"

namespace suiteplugins {

namespace {

// On success the caller owns the new string and frees it.
HRESULT PutString(BSTR* out, const std::string& s)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(s.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutLong(LONG* out, LONG v)
{
    if (!out) return E_POINTER;
    *out = v;
    return S_OK;
}

}  // namespace

void CPluginList::Clear()
{
    m_Entries.clear();
    m_Num = 0;
}

void CPluginList::Add(PluginInfo info, size_t source)
{
    Entry e;
    // Settings start at the defaults, one value per control, so an index that Control accepts also
    // fits values. This has to come before info is moved away below.
    for (const ControlPort& c : info.controls) e.values.push_back(float(c.fallback));
    e.info = std::move(info);
    e.source = source;
    m_Entries.push_back(std::move(e));
}

CPluginList::Entry* CPluginList::Current()
{
    // After Clear the number is 0 with no entries, so the size check is what yields null for an
    // empty list.
    return m_Num >= 0 && size_t(m_Num) < m_Entries.size() ? &m_Entries[size_t(m_Num)] : nullptr;
}

const ControlPort* CPluginList::Control(LONG index)
{
    Entry* e = Current();
    return e && index >= 0 && size_t(index) < e->info.controls.size() ? &e->info.controls[size_t(index)] : nullptr;
}

HRESULT CPluginList::Count(LONG* out) const { return PutLong(out, LONG(m_Entries.size())); }
HRESULT CPluginList::GetNum(LONG* out) const { return PutLong(out, m_Num); }

HRESULT CPluginList::PutNum(LONG num)
{
    // A refused number leaves the earlier selection in place.
    if (num < 0 || size_t(num) >= m_Entries.size()) return E_INVALIDARG;
    m_Num = num;
    return S_OK;
}

HRESULT CPluginList::Name(BSTR* out)
{
    Entry* e = Current();
    return e ? PutString(out, e->info.name) : E_INVALIDARG;
}

HRESULT CPluginList::Vendor(BSTR* out)
{
    Entry* e = Current();
    return e ? PutString(out, e->info.maker) : E_INVALIDARG;
}

HRESULT CPluginList::GetActive(LONG* out)
{
    Entry* e = Current();
    return e ? PutLong(out, e->active) : E_INVALIDARG;
}

HRESULT CPluginList::PutActive(LONG value)
{
    Entry* e = Current();
    if (!e) return E_INVALIDARG;
    // Stored as 0 or 1, so a caller that puts -1 reads back 1.
    e->active = value != 0 ? 1 : 0;
    return S_OK;
}

HRESULT CPluginList::PagesCount(LONG* out)
{
    Entry* e = Current();
    // A plug-in without controls has no page to offer.
    return e ? PutLong(out, e->info.controls.empty() ? 0 : 1) : E_INVALIDARG;
}

HRESULT CPluginList::ParamCount(LONG* out)
{
    Entry* e = Current();
    return e ? PutLong(out, LONG(e->info.controls.size())) : E_INVALIDARG;
}

HRESULT CPluginList::ParamName(LONG index, BSTR* out)
{
    const ControlPort* c = Control(index);
    return c ? PutString(out, c->name) : E_INVALIDARG;
}

HRESULT CPluginList::ParamLabel(LONG index, BSTR* out)
{
    const ControlPort* c = Control(index);
    return c ? PutString(out, c->label) : E_INVALIDARG;
}

HRESULT CPluginList::GetParam(LONG index, double* out)
{
    if (!out) return E_POINTER;
    if (!Control(index)) return E_INVALIDARG;
    *out = Current()->values[size_t(index)];
    return S_OK;
}

HRESULT CPluginList::SetParam(LONG index, double value)
{
    const ControlPort* c = Control(index);
    if (!c) return E_INVALIDARG;
    // The value is limited to the control's range as a double, then narrowed to float, so GetParam
    // may return a slightly different number.
    Current()->values[size_t(index)] = float(c->Clamp(value));
    return S_OK;
}

HRESULT CPluginList::ParamRange(LONG index, double* minimum, double* maximum, double* fallback)
{
    if (!minimum || !maximum || !fallback) return E_POINTER;
    const ControlPort* c = Control(index);
    if (!c) return E_INVALIDARG;
    *minimum = c->minimum;
    *maximum = c->maximum;
    *fallback = c->fallback;
    return S_OK;
}

HRESULT CPluginList::ShowPage(bool keep)
{
    Entry* e = Current();
    if (!e) return E_INVALIDARG;
    // The page edits a copy, so with `keep` false the sliders leave the entry untouched. Cancel
    // also ends in S_OK, with the old values restored by the page.
    std::vector<float> values = e->values;
    if (!ShowPluginPage(e->info.name, e->info.controls, values)) return S_FALSE;
    if (keep) e->values = values;
    return S_OK;
}

HRESULT CPluginList::PageName(VARIANT* out)
{
    if (!out) return E_POINTER;
    Entry* e = Current();
    VariantInit(out);
    out->vt = VT_BSTR;
    // With nothing selected this gives an empty string and S_OK, unlike Name, which fails.
    out->bstrVal = SysAllocStringUtf8(e ? e->info.name.c_str() : "");
    return S_OK;
}

}  // namespace suiteplugins
