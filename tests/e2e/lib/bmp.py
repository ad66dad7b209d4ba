"""Reads the program's screenshots (uncompressed BMP, 24 or 32 bits a pixel)."""
import struct


def load(path):
    """(width, height, pixel) where pixel(x, y) is (b, g, r) with y downward."""
    b = open(path, "rb").read()
    if b[:2] != b"BM":
        raise ValueError(f"{path} is not a picture")
    off = struct.unpack_from("<I", b, 10)[0]
    w, h = struct.unpack_from("<ii", b, 18)
    bpp = struct.unpack_from("<H", b, 28)[0] // 8
    stride = (w * bpp + 3) & ~3

    def pixel(x, y):
        row = abs(h) - 1 - y if h > 0 else y
        p = off + row * stride + x * bpp
        return b[p], b[p + 1], b[p + 2]

    return w, abs(h), pixel
