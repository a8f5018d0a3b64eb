"""flat_png.py WIDTH HEIGHT RRGGBB PATH: a PNG of one colour, compressed a row at a time, so that no picture of that
size is ever held, however large."""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


width, height, colour, path = int(sys.argv[1]), int(sys.argv[2]), bytes.fromhex(sys.argv[3]), sys.argv[4]
header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8 bits, RGB, no interlace
packer = zlib.compressobj(9)
row = b"\0" + colour * width  # each row with the filter "none"
data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))
