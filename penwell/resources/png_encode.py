"""PNG bytes of a picture drawn pixel by pixel, with the standard library only."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, pixel, alpha=False):
    """pixel(x, y) gives (r, g, b), or (r, g, b, a) when alpha is set."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        for x in range(width):
            raw.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def write_changed(folder, pictures):
    """Writes each (file name -> bytes) into the folder, leaving files that already hold those bytes alone."""
    import os
    os.makedirs(folder, exist_ok=True)
    for name, data in pictures.items():
        path = os.path.join(folder, name)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old != data:
            with open(path, "wb") as f:
                f.write(data)


def write_pictures_main(pictures):
    """The command line of a picture script: --out FOLDER gets the pictures and a "stamp" file for the build."""
    import argparse
    import os
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    write_changed(out, pictures)
    with open(os.path.join(out, "stamp"), "w") as f:
        f.write("ok\n")
