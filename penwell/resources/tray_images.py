"""Pictures of the main window: the tray icon (an .ico) and the glyphs of the tray and about menus."""
import argparse
import math
import os
import struct

from png_encode import encode_png

CLEAR = (0, 0, 0, 0)
INK = (0, 0, 0, 255)
TEAL = (0x2E, 0x9C, 0x94, 255)
WHITE = (255, 255, 255, 255)


def book(x, y, s):  # the tray icon: the program's teal book with a white page line
    c = s / 2
    if abs(x - c) < s * 0.42 and abs(y - c) < s * 0.45:
        if abs(x - c) < s / 32 or (abs(y - c * 1.3) < s / 40 and abs(x - c) < s * 0.3):
            return WHITE
        return TEAL
    return CLEAR


def manage(x, y, s):  # 131: "管理...", three list lines
    for row in (0.25, 0.5, 0.75):
        if abs(y - s * row) < s * 0.07 and s * 0.12 < x < s * 0.88:
            return INK
    return CLEAR


def info(x, y, s):  # 132 stays the program's own; 145: "常见问题", a ring with a dot
    r = math.hypot(x - s / 2, y - s / 2)
    if s * 0.36 < r < s * 0.48 or (abs(x - s / 2) < s * 0.08 and s * 0.28 < y < s * 0.72):
        return INK
    return CLEAR


def letter(x, y, s):  # 146: "留言反馈", an envelope
    inside = s * 0.1 < x < s * 0.9 and s * 0.22 < y < s * 0.78
    edge = inside and (x < s * 0.17 or x > s * 0.83 or y < s * 0.29 or y > s * 0.71)
    flap = inside and abs((y - s * 0.22) - abs(x - s / 2) * 0.75) < s * 0.06 and y < s * 0.55
    return INK if edge or flap else CLEAR


def refresh(x, y, s):  # 150: "检查更新..." and "重置管理界面", a circular arrow
    dx, dy = x - s / 2, y - s / 2
    r = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(dy, dx)) % 360
    if s * 0.3 < r < s * 0.44 and not 300 < angle < 360:
        return INK
    if s * 0.62 < x < s * 0.95 and s * 0.05 < y < s * 0.45 and (x - s * 0.62) > (y - s * 0.05) * 0.8:
        return INK
    return CLEAR


def rgba_rows(size, pixel):
    return [[pixel(x + 0.5, y + 0.5, size) for x in range(size)] for y in range(size)]


def ico(sizes):
    """An icon file of 32-bit bitmap images (bottom-up rows, premultiplication not used, AND mask)."""
    images = []
    for size in sizes:
        rows = rgba_rows(size, book)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                pixels += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            line = bytearray(mask_stride)
            for x, (_, _, _, a) in enumerate(row):
                if a == 0:
                    line[x // 8] |= 0x80 >> (x % 8)
            mask += line
        images.append((size, header + bytes(pixels) + bytes(mask)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    for name, pixel in (("131", manage), ("145", info), ("146", letter), ("150", refresh)):
        data = encode_png(16, 16, lambda x, y: bytes(pixel(x + 0.5, y + 0.5, 16)), alpha=True)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "penwell.ico"), "wb") as f:
        f.write(ico((16, 32)))


main()
