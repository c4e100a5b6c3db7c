"""Icons of the program's dialogs, drawn as RGBA PNG pictures with the standard library only."""
import argparse
import os
import struct
import zlib

RED = (0xE0, 0x3C, 0x31, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_rgba(size, pixel):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


# 5 x 7 glyphs on a unit grid.
GLYPHS = {
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "?": [".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."],
}


def bubble(size, glyph):
    """A round speech bubble with a tail at the lower left and a white glyph in its middle."""
    s = size / 32.0
    cx, cy, r = 16 * s, 14 * s, 12.5 * s
    rows = GLYPHS[glyph]
    cell = max(1, int(round(2 * s)))
    gx0 = int(round(cx - 2.5 * cell))
    gy0 = int(round(cy - 3.5 * cell))

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        inside = (px - cx) ** 2 + (py - cy) ** 2 <= r * r
        # The tail: a triangle from under the circle down to the lower left.
        tx, ty = px / s, py / s
        tail = 22 <= ty <= 30 and 5 <= tx <= 14 and (tx - 5) >= (ty - 22) * 1.1 - 0.5 and tx <= 14 - (ty - 22) * 0.2
        if not (inside or tail):
            return CLEAR
        gx, gy = (x - gx0) // cell, (y - gy0) // cell
        if 0 <= gy < 7 and 0 <= gx < 5 and x >= gx0 and y >= gy0 and rows[gy][gx] == "#":
            return WHITE
        return RED

    return pixel



def pictures():
    """File name -> PNG bytes."""
    return {
        "msgbox_big.png": encode_rgba(64, bubble(64, "i")),       # 207
        "msgbox_info.png": encode_rgba(32, bubble(32, "i")),      # 175
        "msgbox_question.png": encode_rgba(32, bubble(32, "?")),  # 176
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, data in pictures().items():
        path = os.path.join(args.out, name)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old != data:
            with open(path, "wb") as f:
                f.write(data)
    with open(os.path.join(args.out, "stamp"), "w") as f:
        f.write("ok\n")


if __name__ == "__main__":
    main()
