#!/usr/bin/env python3
"""Reads two Windows file formats for the tests of the Windows build, one line per fact.

  winfile.py lnk FILE.lnk   a shortcut (Shell Link): target=, workdir=, arguments=,
                            icon=, description= (each only when the shortcut has it)
  winfile.py pe FILE        a program's or library's symbols and resources: symbols= (entries
                            of its COFF symbol table), sections= (names), icon-name= and
                            icon-sizes= (its first icon group's name or number and the pixels
                            of each of its pictures), fixed-file-version=,
                            fixed-product-version=, then each string of its version resource
                            as NAME=VALUE
"""
import struct
import sys


def fail(message):
    sys.exit(f"winfile.py: {message}")


# --- Shell Link (.lnk) -------------------------------------------------------------------

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x01, 0x02, 0x04, 0x08
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] not in (b"\0\0", b""):
            end += 2
        return data[offset:end].decode("utf-16-le")
    end = data.index(b"\0", offset)
    return data[offset:end].decode("cp1252")


def read_lnk(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
        fail("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    facts = {}
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if flags & HAS_LINK_INFO:
        info = data[pos:pos + struct.unpack_from("<I", data, pos)[0]]
        header_size, info_flags = struct.unpack_from("<II", info, 4)
        local_base, _, suffix = struct.unpack_from("<III", info, 16)
        if info_flags & 1:  # a local path: volume and base path
            if header_size >= 0x24:
                local_base_w, suffix_w = struct.unpack_from("<II", info, 28)
                target = c_string(info, local_base_w, True) + c_string(info, suffix_w, True)
            else:
                target = c_string(info, local_base, False) + c_string(info, suffix, False)
            facts["target"] = target
        pos += len(info)
    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative-path"),
                       (HAS_WORKING_DIR, "workdir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, pos)[0]
            size = count * (2 if wide else 1)
            raw = data[pos + 2:pos + 2 + size]
            facts[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            pos += 2 + size
    return facts


# --- Portable Executable resources -------------------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def section_name(data, table, i, strings):
    name = data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("latin-1")
    if name.startswith("/") and strings:  # a long name, kept in the string table
        offset = strings + int(name[1:])
        name = data[offset:data.index(b"\0", offset)].decode("latin-1")
    return name


def pe_headers(data):
    """(symbol count, section names, resources), the resources as {type id: [(name or
    number, bytes)]} of the first language of each."""
    if data[:2] != b"MZ":
        fail("not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    symbol_table, symbols, optional_size = struct.unpack_from("<IIH", data, pe + 12)
    strings = symbol_table + 18 * symbols if symbol_table else 0
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    names = [section_name(data, table, i, strings) for i in range(sections)]
    if resource_rva == 0:
        return symbols, names, {}
    spans = []
    for i in range(sections):
        vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((vaddr, max(vsize, raw_size), raw_ptr))

    def at(rva):
        for vaddr, size, raw_ptr in spans:
            if vaddr <= rva < vaddr + size:
                return raw_ptr + rva - vaddr
        fail(f"address {rva:#x} is in no section")

    base = at(resource_rva)

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name, target

    def name_of(entry):
        if entry & 0x80000000:  # a name, not a number
            offset = base + (entry & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, offset)[0]
            return data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")
        return str(entry)

    found = {}
    for type_id, type_dir in entries(0):
        for name_id, name_dir in entries(type_dir & 0x7FFFFFFF):
            _, leaf = next(entries(name_dir & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found.setdefault(type_id, []).append((name_of(name_id), data[at(rva):at(rva) + size]))
    return symbols, names, found


def version_blocks(data, offset, end, path, out):
    """Walks a version resource's blocks; collects the strings of its string tables."""
    while offset + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        block_end = offset + length
        key = c_string(data, offset + 6, True)
        pos = (offset + 6 + 2 * (len(key) + 1) + 3) & ~3
        if kind == 1 and value_length:
            out[key] = c_string(data, pos, True)
        value_size = value_length * 2 if kind == 1 else value_length
        if key == "VS_VERSION_INFO" and value_size >= 52:
            signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
                "<IIIIII", data, pos)
            if signature == 0xFEEF04BD:
                out["fixed-file-version"] = "%d.%d.%d.%d" % (
                    file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
                out["fixed-product-version"] = "%d.%d.%d.%d" % (
                    product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)
        pos = (pos + value_size + 3) & ~3
        if key in ("VS_VERSION_INFO", "StringFileInfo") or path == "StringFileInfo":
            version_blocks(data, pos, block_end, key, out)
        offset = (block_end + 3) & ~3


def read_pe(data):
    symbols, sections, resources = pe_headers(data)
    facts = {"symbols": symbols, "sections": " ".join(sections)}
    groups = resources.get(RT_GROUP_ICON, [])
    if groups:
        facts["icon-name"] = groups[0][0]
        group = groups[0][1]
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = sorted(group[6 + 14 * i] or 256 for i in range(count))
        facts["icon-sizes"] = " ".join(str(s) for s in sizes)
    for _, block in resources.get(RT_VERSION, [])[:1]:
        version_blocks(block, 0, len(block), "", facts)
    return facts


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("lnk", "pe"):
        sys.exit(__doc__)
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    facts = read_lnk(data) if sys.argv[1] == "lnk" else read_pe(data)
    for name, value in facts.items():
        print(f"{name}={value}")


if __name__ == "__main__":
    main()
