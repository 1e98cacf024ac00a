// BSTR: length-prefixed UTF-16 strings from the COM allocator, with UTF-8 conversions.
#pragma once

#include "platform/com/types.h"

#include <string>
#include <string_view>

extern "C" {
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
BSTR SysAllocStringByteLen(const char* psz, UINT len);
int SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
int SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
void* CoTaskMemAlloc(size_t cb);
void* CoTaskMemRealloc(void* pv, size_t cb);
void CoTaskMemFree(void* pv);
}

// Length of a NUL-terminated UTF-16 string.
size_t OleStrLen(const OLECHAR* s);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// A new BSTR from UTF-8 text (nullptr on allocation failure).
BSTR SysAllocStringUtf8(std::string_view utf8);
// The UTF-8 text of a BSTR; a null BSTR is the empty string.
std::string BstrToUtf8(BSTR bstr);
