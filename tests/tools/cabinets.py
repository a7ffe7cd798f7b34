"""Stored (uncompressed) cabinets with any names and bytes, for hostile fixtures."""
import struct

CHUNK = 32768
DOS_DATE_2021_03_04 = ((2021 - 1980) << 9) | (3 << 5) | 4
DOS_TIME_05_06_08 = (5 << 11) | (6 << 5) | (8 // 2)


def stored_cabinet(entries, bad_checksum_block=None):
    """entries: (name as bytes, data as bytes, attributes). One stored folder; the block numbered
    bad_checksum_block gets a checksum that cannot match."""
    data = b"".join(content for _, content, _ in entries)
    blocks = [data[i:i + CHUNK] for i in range(0, len(data), CHUNK)] or [b""]
    files = b""
    offset = 0
    for name, content, attributes in entries:
        files += struct.pack("<IIHHHH", len(content), offset, 0, DOS_DATE_2021_03_04, DOS_TIME_05_06_08,
                             attributes) + name + b"\0"
        offset += len(content)
    header_size, folder_size = 36, 8
    files_offset = header_size + folder_size
    data_offset = files_offset + len(files)
    body = b"".join(struct.pack("<IHH", 0xDEADBEEF if i == bad_checksum_block else 0, len(block), len(block)) + block
                    for i, block in enumerate(blocks))
    total = data_offset + len(body)
    header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_offset, 0, 3, 1, 1, len(entries), 0,
                                   12345, 0)
    folder = struct.pack("<IHH", data_offset, len(blocks), 0)
    return header + folder + files + body


def container(program, body, name=b"TEST.CAB", salt=bytes(16), check=b"0" * 32, count=1,
              name_length=None, salt_length=None, check_length=None):
    """A container appended to `program`, with fields that may lie about their lengths."""
    fields = struct.pack("<I", len(name) if name_length is None else name_length) + name
    fields += struct.pack("<I", len(salt) if salt_length is None else salt_length) + salt
    fields += struct.pack("<I", len(check) if check_length is None else check_length) + check
    fields += struct.pack("<I", count)
    return program + fields + body + struct.pack("<I", len(program)) + b"!$be7847d6f53$!"
