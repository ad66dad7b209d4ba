"""The profiles file (Qmxdemo.pro) for the end-to-end scripts: a 64-byte
header (tag, version, the MD5 digest of a key and the body) and the body,
the zlib-compressed 2312-byte image of the players."""
import hashlib
import struct
import zlib

IMAGE_SIZE = 2312
SLOT_SIZE = 224
FIRST_SLOT = 72


def _digest(body):
    key = 0
    for c in b"Qmxdemo.pro3.51":
        key = (key * 33 + c) & 0xFFFFFFFF
    return hashlib.md5(struct.pack("<I", key) + body).digest()


def image(data):
    """The players' image of a whole file, after checking its header and
    digest (an AssertionError names what is wrong)."""
    assert data[:8] == b"Qmxdemo\0" and data[32:37] == b"3.51\0", "tag and version"
    assert _digest(data[64:]) == data[48:64], "digest"
    players = zlib.decompress(data[64:])
    assert len(players) == IMAGE_SIZE, len(players)
    return players


def file_bytes(players):
    """A whole signed file holding the players' image."""
    body = zlib.compress(bytes(players))
    header = bytearray(64)
    header[0:8] = b"Qmxdemo\0"
    header[32:37] = b"3.51\0"
    header[48:64] = _digest(body)
    return bytes(header) + body


def slot(players, index):
    """The bytes of player slot `index`."""
    return players[FIRST_SLOT + SLOT_SIZE * index:FIRST_SLOT + SLOT_SIZE * (index + 1)]


def name(players, index):
    return slot(players, index)[:16].split(b"\0")[0]
