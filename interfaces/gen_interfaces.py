#!/usr/bin/env python3
"""Turns an interface definition (a MIDL subset) into a C++ header: abstract interface classes in
vtable-slot order, GUID constants, IDispatch tables with argument coercion, event proxies and sink
tables for dispinterfaces, and the type library description used for registration."""

import argparse
import re
import sys

SCALARS = {
    # idl type: (C++ type, dispatch traits key, VARTYPE)
    'long': ('LONG', 'LONG', 'VT_I4'),
    'unsigned long': ('ULONG', 'ULONG', 'VT_UI4'),
    'ULONG': ('ULONG', 'ULONG', 'VT_UI4'),
    'DWORD': ('DWORD', 'ULONG', 'VT_UI4'),
    'LONG': ('LONG', 'LONG', 'VT_I4'),
    'short': ('SHORT', 'SHORT', 'VT_I2'),
    'unsigned short': ('USHORT', 'USHORT', 'VT_UI2'),
    'int': ('INT', 'dispatch::Int', 'VT_INT'),
    'unsigned char': ('BYTE', 'BYTE', 'VT_UI1'),
    'BYTE': ('BYTE', 'BYTE', 'VT_UI1'),
    'float': ('float', 'float', 'VT_R4'),
    'double': ('double', 'double', 'VT_R8'),
    'VARIANT_BOOL': ('VARIANT_BOOL', 'dispatch::Bool', 'VT_BOOL'),
    'BSTR': ('BSTR', 'BSTR', 'VT_BSTR'),
    'DATE': ('DATE', 'dispatch::Date', 'VT_DATE'),
    'OLE_COLOR': ('OLE_COLOR', 'ULONG', 'VT_UI4'),
    'hyper': ('LONGLONG', 'LONGLONG', 'VT_I8'),
    '__int64': ('LONGLONG', 'LONGLONG', 'VT_I8'),
    'LONGLONG': ('LONGLONG', 'LONGLONG', 'VT_I8'),
    'unsigned hyper': ('ULONGLONG', 'ULONGLONG', 'VT_UI8'),
    'ULONGLONG': ('ULONGLONG', 'ULONGLONG', 'VT_UI8'),
}
ARRAY_ELEMS = {
    'unsigned char': 'VT_UI1', 'BYTE': 'VT_UI1', 'float': 'VT_R4', 'short': 'VT_I2', 'int': 'VT_INT',
    'long': 'VT_I4', 'double': 'VT_R8', 'VARIANT': 'VT_VARIANT', 'BSTR': 'VT_BSTR',
}


class IdlError(Exception):
    pass


# ----------------------------------------------------------------------------------------------
# Tokens

TOKEN_RE = re.compile(r'''
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\]|\\.)*")
  | (?P<guid>[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})
  | (?P<number>-?0[xX][0-9A-Fa-f]+|-?\d+(?:\.\d+)?)
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<punct>[\[\](){};:,*=.<>])
''', re.S | re.X)


def tokenize(text):
    pos, line = 0, 1
    out = []
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise IdlError(f'line {line}: unexpected character {text[pos]!r}')
        kind = m.lastgroup
        val = m.group(kind)
        if kind not in ('ws', 'comment'):
            out.append((kind, val, line))
        line += val.count('\n')
        pos = m.end()
    out.append(('eof', '', line))
    return out


class Parser:
    def __init__(self, text):
        self.toks = tokenize(text)
        self.i = 0

    def peek(self, k=0):
        return self.toks[self.i + k]

    def next(self):
        t = self.toks[self.i]
        self.i += 1
        return t

    def expect(self, val):
        t = self.next()
        if t[1] != val:
            raise IdlError(f'line {t[2]}: expected {val!r}, found {t[1]!r}')
        return t

    def accept(self, val):
        if self.peek()[1] == val:
            self.i += 1
            return True
        return False

    def ident(self):
        t = self.next()
        if t[0] != 'ident':
            raise IdlError(f'line {t[2]}: expected a name, found {t[1]!r}')
        return t[1]

    def attributes(self):
        """[a, b(x), c("s")] -> dict name -> list of argument strings."""
        attrs = {}
        if not self.accept('['):
            return attrs
        while True:
            t = self.next()
            if t[1] == ']':
                break
            if t[1] == ',':
                continue
            name = t[1]
            args = []
            if self.accept('('):
                depth, cur = 1, ''
                while True:
                    a = self.next()
                    if a[0] == 'eof':
                        raise IdlError('unterminated attribute')
                    if a[1] == '(':
                        depth += 1
                    elif a[1] == ')':
                        depth -= 1
                        if depth == 0:
                            break
                    if a[1] == ',' and depth == 1:
                        args.append(cur)
                        cur = ''
                        continue
                    cur += (' ' if cur and a[0] == 'ident' and cur[-1].isalnum() else '') + a[1]
                args.append(cur)
            attrs[name] = args
        return attrs

    def type_and_name(self):
        """Reads `unsigned char`, `SAFEARRAY(float)*`, `IFoo**`, ... followed by a name."""
        words = []
        array = None
        if self.peek()[1] == 'SAFEARRAY':
            self.next()
            self.expect('(')
            inner = []
            while self.peek()[1] != ')':
                inner.append(self.next()[1])
            self.expect(')')
            array = ' '.join(inner).replace(' *', '*')
        else:
            while self.peek()[0] == 'ident' and self.peek(1)[1] not in (',', ')', ';', '='):
                words.append(self.next()[1])
                if words[-1] not in ('unsigned', 'signed', 'const'):
                    break
            if self.peek()[0] == 'ident' and self.peek(1)[0] == 'ident':
                words.append(self.next()[1])
        depth = 0
        while self.accept('*'):
            depth += 1
        name = self.ident() if self.peek()[0] == 'ident' else None
        base = ' '.join(w for w in words if w != 'const')
        return {'base': base, 'array': array, 'depth': depth, 'name': name}


# ----------------------------------------------------------------------------------------------
# Model

class Library:
    def __init__(self):
        self.name = None
        self.attrs = {}
        self.items = []      # ('interface'|'dispinterface'|'coclass'|'enum', obj) in order
        self.interfaces = {}


def parse(text):
    p = Parser(text)
    lib = Library()
    while p.peek()[0] != 'eof':
        if p.accept('import'):
            p.next()
            p.expect(';')
            continue
        attrs = p.attributes()
        kw = p.ident()
        if kw != 'library':
            raise IdlError(f'expected library, found {kw}')
        lib.name = p.ident()
        lib.attrs = attrs
        p.expect('{')
        while not p.accept('}'):
            parse_item(p, lib)
        p.accept(';')
    if not lib.name:
        raise IdlError('no library')
    return lib


def parse_item(p, lib):
    if p.accept('importlib'):
        p.expect('(')
        p.next()
        p.expect(')')
        p.expect(';')
        return
    if p.peek()[1] == 'typedef':
        p.next()
        parse_enum(p, lib)
        return
    attrs = p.attributes()
    kw = p.ident()
    name = p.ident()
    if p.accept(';'):
        return  # forward declaration
    if kw == 'interface':
        base = None
        if p.accept(':'):
            base = p.ident()
        itf = {'name': name, 'attrs': attrs, 'base': base, 'members': [], 'kind': 'interface'}
        p.expect('{')
        while not p.accept('}'):
            itf['members'].append(parse_member(p, lib))
        p.accept(';')
        lib.items.append(('interface', itf))
        lib.interfaces[name] = itf
    elif kw == 'dispinterface':
        itf = {'name': name, 'attrs': attrs, 'base': 'IDispatch', 'members': [], 'kind': 'dispinterface'}
        p.expect('{')
        while not p.accept('}'):
            if p.peek()[1] in ('properties', 'methods') and p.peek(1)[1] == ':':
                p.next()
                p.next()
                continue
            itf['members'].append(parse_member(p, lib))
        p.accept(';')
        lib.items.append(('dispinterface', itf))
        lib.interfaces[name] = itf
    elif kw == 'coclass':
        cc = {'name': name, 'attrs': attrs, 'interfaces': []}
        p.expect('{')
        while not p.accept('}'):
            a = p.attributes()
            p.ident()
            iname = p.ident()
            p.expect(';')
            cc['interfaces'].append((iname, a))
        p.accept(';')
        lib.items.append(('coclass', cc))
    else:
        raise IdlError(f'unknown item {kw}')


def parse_enum(p, lib):
    p.expect('enum')
    if p.peek()[0] == 'ident':
        p.next()
    p.expect('{')
    values = []
    nxt = 0
    while not p.accept('}'):
        n = p.ident()
        if p.accept('='):
            v = p.next()[1]
            nxt = int(v, 0)
        values.append((n, nxt))
        nxt += 1
        p.accept(',')
    name = p.ident()
    p.expect(';')
    lib.items.append(('enum', {'name': name, 'values': values}))
    SCALARS[name] = (name, 'LONG', 'VT_I4')


def parse_member(p, lib):
    attrs = p.attributes()
    rt = p.ident()
    if rt != 'HRESULT':
        raise IdlError(f'line {p.peek()[2]}: members return HRESULT')
    name = p.ident()
    p.expect('(')
    params = []
    if not p.accept(')'):
        if p.peek()[1] == 'void' and p.peek(1)[1] == ')':
            p.next()
        while True:
            if p.peek()[1] == ')':
                break
            pa = p.attributes()
            tn = p.type_and_name()
            tn['attrs'] = pa
            params.append(tn)
            if not p.accept(','):
                break
        p.expect(')')
    p.expect(';')
    kind = 'method'
    for k in ('propget', 'propput', 'propputref'):
        if k in attrs:
            kind = k
    dispid = None
    if 'id' in attrs:
        dispid = int(attrs['id'][0], 0)
    return {'name': name, 'attrs': attrs, 'params': params, 'kind': kind, 'dispid': dispid,
            'placeholder': 'placeholder' in attrs}


# ----------------------------------------------------------------------------------------------
# C++ types

def cpp_type(lib, t):
    if t['array'] is not None:
        return 'SAFEARRAY' + '*' * (t['depth'] + 1)
    b = t['base']
    if b in SCALARS:
        return SCALARS[b][0] + '*' * t['depth']
    if b in ('VARIANT', 'IUnknown', 'IDispatch', 'void', 'GUID', 'IID', 'CLSID'):
        return b + '*' * t['depth']
    if b in lib.interfaces or b.startswith('I'):
        return b + '*' * t['depth']
    raise IdlError(f'unknown type {b}')


def direction(t):
    a = t['attrs']
    if 'retval' in a:
        return 'retval'
    if 'out' in a and 'in' in a:
        return 'inout'
    if 'out' in a:
        return 'out'
    return 'in'


def is_dispatch_itf(lib, name):
    if name == 'IDispatch':
        return True
    itf = lib.interfaces.get(name)
    while itf:
        if itf['base'] == 'IDispatch' or 'dual' in itf['attrs']:
            return True
        itf = lib.interfaces.get(itf['base'])
    return False


def arg_helper(lib, t, idx):
    """-> (declaration, load statement or None, call expression, post-success statement or None)."""
    d = direction(t)
    v = f'a{idx}'
    b, depth = t['base'], t['depth']
    if t['array'] is not None:
        elem = ARRAY_ELEMS.get(t['array'])
        if not elem:
            raise IdlError(f'unsupported SAFEARRAY element {t["array"]}')
        if d == 'retval':
            return (f'dispatch::RetArray {v};', None, f'{v}.ptr()', f'{v}.Store(res, {elem});')
        if d == 'out':
            return (f'dispatch::OutRef<SAFEARRAY*, VARTYPE(VT_ARRAY | {elem})> {v};', f'{v}.Load(dp, {idx})',
                    f'{v}.ptr()', f'{v}.Store();')
        return (f'dispatch::InArray {v};', f'{v}.Load(dp, {idx}, {elem})',
                f'{v}.ptr()' if depth >= 1 else f'{v}.get()', None)
    if b in SCALARS:
        key = SCALARS[b][1]
        if depth == 0:
            conv = f'{v}.get()' if b not in SCALARS or SCALARS[b][0] == SCALARS.get(b, ('',))[0] else f'{v}.get()'
            if b in lib_enums:
                conv = f'static_cast<{b}>({v}.get())'
            return (f'dispatch::In<{key}> {v};', f'{v}.Load(dp, {idx})', conv, None)
        if d == 'retval':
            ptr = f'{v}.ptr()' if b not in lib_enums else f'reinterpret_cast<{b}*>({v}.ptr())'
            return (f'dispatch::Ret<{key}> {v};', None, ptr, f'{v}.Store(res);')
        ptr = f'{v}.ptr()' if b not in lib_enums else f'reinterpret_cast<{b}*>({v}.ptr())'
        return (f'dispatch::Out<{key}> {v};', f'{v}.Load(dp, {idx})', ptr, f'{v}.Store();')
    if b == 'VARIANT':
        if depth == 0:
            return (f'dispatch::InVariant {v};', f'{v}.Load(dp, {idx})', f'{v}.get()', None)
        if d == 'retval':
            return (f'dispatch::RetVariant {v};', None, f'{v}.ptr()', f'{v}.Store(res);')
        return (f'VARIANT* {v} = nullptr;',
                f'({v} = (dispatch::Arg(dp, {idx})->vt == (VT_BYREF | VT_VARIANT)) ? dispatch::Arg(dp, {idx})->pvarVal : dispatch::Arg(dp, {idx}), S_OK)',
                v, None)
    # interface pointers
    vt = 'VT_DISPATCH' if is_dispatch_itf(lib, b) else 'VT_UNKNOWN'
    if depth == 1:
        return (f'dispatch::InItf<{b}> {v};', f'{v}.Load(dp, {idx})', f'{v}.get()', None)
    if d == 'retval':
        return (f'dispatch::RetItf<{b}> {v};', None, f'{v}.ptr()', f'{v}.Store(res, {vt});')
    return (f'dispatch::OutRef<{b}*, {vt}> {v};', f'{v}.Load(dp, {idx})', f'{v}.ptr()', f'{v}.Store();')


lib_enums = set()


def cpp_name(m):
    return {'propget': 'get_', 'propput': 'put_', 'propputref': 'putref_'}.get(m['kind'], '') + m['name']


def signature(lib, m):
    return ', '.join(f'{cpp_type(lib, t)} {t["name"] or "p" + str(i)}' for i, t in enumerate(m['params']))


KIND_FLAGS = {'method': 'DISPATCH_METHOD', 'propget': 'DISPATCH_PROPERTYGET',
              'propput': 'DISPATCH_PROPERTYPUT', 'propputref': 'DISPATCH_PROPERTYPUTREF'}


def first_slot(lib, itf):
    base = itf['base']
    if base == 'IUnknown':
        return 3
    if base == 'IDispatch' or base is None:
        return 7 if base == 'IDispatch' else 3
    if base in lib.interfaces:
        b = lib.interfaces[base]
        return first_slot(lib, b) + len(b['members'])
    raise IdlError(f'unknown base interface {base}')


def emit_thunk(lib, out, cls, m, fname):
    params = m['params']
    nargs = sum(1 for t in params if direction(t) != 'retval')
    out.append(f'inline HRESULT {fname}(void* self_, DISPPARAMS* dp, VARIANT* res)')
    out.append('{')
    out.append(f'    auto* self = static_cast<{cls}*>(self_);')
    out.append(f'    if (dp->cArgs != {nargs}) return DISP_E_BADPARAMCOUNT;')
    out.append('    HRESULT hr = S_OK;')
    calls, posts = [], []
    idx = 0
    for t in params:
        d = direction(t)
        i = idx if d != 'retval' else 900 + len(calls)
        decl, load, call, post = arg_helper(lib, t, idx if d != 'retval' else i)
        if d == 'retval':
            decl = decl.replace(f'a{i}', f'r{len(calls)}')
            call = call.replace(f'a{i}', f'r{len(calls)}')
            post = post.replace(f'a{i}', f'r{len(calls)}') if post else post
        out.append(f'    {decl}')
        if load:
            out.append(f'    if (FAILED(hr = {load})) return hr;')
        calls.append(call)
        if post:
            posts.append(post)
        if d != 'retval':
            idx += 1
    out.append(f'    hr = self->{cpp_name(m)}({", ".join(calls)});')
    if posts:
        out.append('    if (SUCCEEDED(hr)) {')
        for p in posts:
            out.append(f'        {p}')
        out.append('    }')
    out.append('    (void)res;')
    out.append('    return hr;')
    out.append('}')


def emit_dispatch_table(lib, out, cls, itf_chain, ns):
    """itf_chain: list of (interface dict, first slot) from the root down."""
    entries = []
    for itf, slot0 in itf_chain:
        for k, m in enumerate(itf['members']):
            if m['placeholder'] or m['dispid'] is None:
                continue
            fname = f'{ns}::Invoke_{cls}_{cpp_name(m)}'
            entries.append((m, slot0 + k, fname))
    out.append(f'namespace {ns} {{')
    for m, slot, fname in entries:
        emit_thunk(lib, out, cls, m, fname.split('::')[-1])
    out.append(f'}}  // namespace {ns}')
    out.append('template <>')
    out.append(f'struct DispatchInfo<{cls}> {{')
    out.append('    static const DispInterfaceInfo& Get()')
    out.append('    {')
    if entries:
        out.append('        static const DispMember members[] = {')
        for m, slot, fname in entries:
            out.append(f'            {{{m["dispid"]}, "{m["name"]}", {KIND_FLAGS[m["kind"]]}, {slot}, &{fname}}},')
        out.append('        };')
        out.append(f'        static const DispInterfaceInfo info = {{&InterfaceId<{cls}>::value, "{cls}", members, {len(entries)}}};')
    else:
        out.append(f'        static const DispInterfaceInfo info = {{&InterfaceId<{cls}>::value, "{cls}", nullptr, 0}};')
    out.append('        return info;')
    out.append('    }')
    out.append('};')


def guid_of(attrs, what):
    if 'uuid' not in attrs:
        raise IdlError(f'{what} has no uuid')
    return attrs['uuid'][0].strip('{}').upper()


def event_arg(lib, t, k):
    """Variant construction for one event argument (slot k of the reversed array)."""
    n = t['name']
    b, depth = t['base'], t['depth']
    if t['array'] is not None:
        elem = ARRAY_ELEMS[t['array']]
        if depth == 0:
            return f'args[{k}].vt = VARTYPE(VT_ARRAY | {elem}); args[{k}].parray = {n};'
        return f'args[{k}].vt = VARTYPE(VT_BYREF | VT_ARRAY | {elem}); args[{k}].pparray = {n};'
    if b in SCALARS:
        vt = SCALARS[b][2]
        if depth == 0:
            field = {'VT_I4': 'lVal', 'VT_UI4': 'ulVal', 'VT_I2': 'iVal', 'VT_UI2': 'uiVal', 'VT_INT': 'intVal',
                     'VT_UI1': 'bVal', 'VT_R4': 'fltVal', 'VT_R8': 'dblVal', 'VT_BOOL': 'boolVal',
                     'VT_BSTR': 'bstrVal', 'VT_DATE': 'date', 'VT_I8': 'llVal', 'VT_UI8': 'ullVal'}[vt]
            return f'args[{k}].vt = {vt}; args[{k}].{field} = {n};'
        return f'args[{k}].vt = VARTYPE(VT_BYREF | {vt}); args[{k}].byref = {n};'
    if b == 'VARIANT':
        if depth == 0:
            return f'args[{k}] = {n};'
        return f'args[{k}].vt = VARTYPE(VT_BYREF | VT_VARIANT); args[{k}].pvarVal = {n};'
    vt = 'VT_DISPATCH' if is_dispatch_itf(lib, b) else 'VT_UNKNOWN'
    if depth == 1:
        return f'args[{k}].vt = {vt}; args[{k}].punkVal = {n};'
    return f'args[{k}].vt = VARTYPE(VT_BYREF | {vt}); args[{k}].ppunkVal = reinterpret_cast<IUnknown**>({n});'


def generate(lib, header_name):
    ns = 'gen_' + re.sub(r'\W', '_', header_name)
    out = ['// Generated from ' + header_name + '.idl: do not edit.', '#pragma once', '',
           '#include "platform/com/com.h"', '']
    libid = guid_of(lib.attrs, 'library')
    out.append(f'inline constexpr GUID LIBID_{lib.name} = MakeGuid("{libid}");')
    for kind, obj in lib.items:
        if kind in ('interface', 'dispinterface'):
            out.append(f'struct {obj["name"]};')
        if kind == 'enum':
            lib_enums.add(obj['name'])
    out.append('')
    for kind, obj in lib.items:
        if kind == 'enum':
            out.append(f'enum {obj["name"]} : LONG {{')
            for n, v in obj['values']:
                out.append(f'    {n} = {v},')
            out.append('};')
        elif kind == 'interface':
            emit_interface(lib, out, obj, ns)
        elif kind == 'dispinterface':
            emit_dispinterface(lib, out, obj, ns)
        elif kind == 'coclass':
            out.append(f'inline constexpr CLSID CLSID_{obj["name"]} = MakeGuid("{guid_of(obj["attrs"], obj["name"])}");')
    out.append('')
    # Type library description.
    regs = [o for k, o in lib.items if k in ('interface', 'dispinterface')]
    out.append(f'inline const TypeLibInfo& TypeLib_{lib.name}()')
    out.append('{')
    if regs:
        out.append('    static const TypeLibInterfaceInfo interfaces[] = {')
        for o in regs:
            iid = ('DIID_' if o['kind'] == 'dispinterface' else 'IID_') + o['name']
            out.append(f'        {{&{iid}, "{o["name"]}"}},')
        out.append('    };')
    ver = (lib.attrs.get('version') or ['1.0'])[0].split('.')
    hs = (lib.attrs.get('helpstring') or ['""'])[0]
    out.append(f'    static const TypeLibInfo info = {{&LIBID_{lib.name}, "{lib.name}", {hs}, {int(ver[0])}, {int(ver[1]) if len(ver) > 1 else 0}, '
               f'{"interfaces" if regs else "nullptr"}, {len(regs)}}};')
    out.append('    return info;')
    out.append('}')
    return '\n'.join(out) + '\n'


def emit_interface(lib, out, itf, ns):
    name = itf['name']
    iid = guid_of(itf['attrs'], name)
    base = itf['base'] or 'IUnknown'
    slot0 = first_slot(lib, itf)
    out.append(f'inline constexpr IID IID_{name} = MakeGuid("{iid}");')
    hs = itf['attrs'].get('helpstring')
    if hs:
        out.append(f'// {hs[0].strip(chr(34))}')
    out.append(f'struct {name} : public {base} {{')
    for k, m in enumerate(itf['members']):
        sig = signature(lib, m)
        if m['placeholder']:
            out.append(f'    STDMETHOD({cpp_name(m)})({sig}) {{ return E_NOTIMPL; }}  // slot {slot0 + k}')
        else:
            out.append(f'    STDMETHOD({cpp_name(m)})({sig}) = 0;  // slot {slot0 + k}')
    out.append('};')
    out.append(f'COM_DECLARE_IID({name})')
    if is_dispatch_itf(lib, name):
        chain = []
        cur = itf
        while cur is not None:
            chain.insert(0, (cur, first_slot(lib, cur)))
            cur = lib.interfaces.get(cur['base'])
        emit_dispatch_table(lib, out, name, chain, ns)
    out.append('')


def emit_dispinterface(lib, out, itf, ns):
    name = itf['name']
    iid = guid_of(itf['attrs'], name)
    out.append(f'inline constexpr IID DIID_{name} = MakeGuid("{iid}");')
    # DISPIDs by name.
    out.append(f'enum : DISPID {{')
    for m in itf['members']:
        out.append(f'    DISPID_{name}_{m["name"]} = {m["dispid"]},')
    out.append('};')
    # The handler a sink implements; its dispatch table unpacks the event arguments.
    out.append(f'struct {name} : public IDispatch {{}};')
    out.append(f'template <>\nstruct InterfaceId<{name}> {{ static constexpr const IID& value = DIID_{name}; }};')
    h = name + 'Handler'
    out.append(f'struct {h} {{')
    for m in itf['members']:
        out.append(f'    virtual HRESULT {m["name"]}({signature(lib, m)}) {{ return S_OK; }}')
    out.append('};')
    out.append(f'template <>\nstruct InterfaceId<{h}> {{ static constexpr const IID& value = DIID_{name}; }};')
    fake = {'name': h, 'members': itf['members'], 'base': None, 'attrs': {}}
    emit_dispatch_table(lib, out, h, [(fake, 0)], ns)
    # The proxy a source derives from.
    out.append(f'template <class T>')
    out.append(f'class CProxy{name} : public IConnectionPointImpl<T, &DIID_{name}> {{')
    out.append('public:')
    for m in itf['members']:
        params = m['params']
        out.append(f'    HRESULT Fire_{m["name"]}({signature(lib, m)})')
        out.append('    {')
        n = len(params)
        if n:
            out.append(f'        VARIANT args[{n}];')
            out.append(f'        for (VARIANT& a : args) VariantInit(&a);')
            for i, t in enumerate(params):
                out.append('        ' + event_arg(lib, t, n - 1 - i))
            out.append(f'        return this->FireEvent({m["dispid"]}, args, {n});')
        else:
            out.append(f'        return this->FireEvent({m["dispid"]}, nullptr, 0);')
        out.append('    }')
    out.append('};')
    out.append('')


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('idl')
    ap.add_argument('-o', '--output', help='header to write (default: print to stdout)')
    ap.add_argument('--check', action='store_true', help='only parse and report errors')
    args = ap.parse_args()
    import os
    stem = os.path.splitext(os.path.basename(args.idl))[0]
    try:
        with open(args.idl, encoding='utf-8') as f:
            lib = parse(f.read())
        text = generate(lib, stem)
    except IdlError as e:
        print(f'{args.idl}: {e}', file=sys.stderr)
        return 1
    if args.check:
        return 0
    if args.output:
        old = None
        try:
            with open(args.output, encoding='utf-8') as f:
                old = f.read()
        except OSError:
            pass
        if old != text:
            with open(args.output, 'w', encoding='utf-8') as f:
                f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
