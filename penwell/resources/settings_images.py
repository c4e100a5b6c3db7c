"""Glyphs of the settings page, the data-folder dialog and the avatar editor, and the editor's two
hand pointers, drawn with the standard library only. The glyphs are black on clear: the library tints them."""
import math
import struct

from png_encode import encode_png, write_pictures_main

INK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def ring(dx, dy, outer, width):
    d = math.hypot(dx, dy)
    return outer - width <= d <= outer


def gear(x, y, s):  # 137: system settings
    c = (s - 1) / 2.0
    dx, dy = x - c, y - c
    d = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    tooth = math.cos(a * 8) > 0.3 and d <= s * 0.48
    if d <= s * 0.15:
        return CLEAR
    return INK if d <= s * 0.36 or tooth else CLEAR


def folder(x, y, s):  # 151: a folder
    if s * 0.12 <= x <= s * 0.45 and s * 0.15 <= y <= s * 0.3:
        return INK
    if s * 0.08 <= x <= s * 0.92 and s * 0.28 <= y <= s * 0.85:
        return INK
    return CLEAR


def minus(x, y, s):  # 179: zoom out, a minus in a ring
    c = (s - 1) / 2.0
    dx, dy = x - c, y - c
    if ring(dx, dy, s * 0.48, 1.6):
        return INK
    return INK if abs(dy) < 1.0 and abs(dx) < s * 0.28 else CLEAR


def turn(clockwise):  # 180 and 181: a three-quarter arc with an arrow head
    def pixel(x, y, s):
        c = (s - 1) / 2.0
        dx, dy = x - c, y - c
        if not clockwise:
            dx = -dx
        a = math.degrees(math.atan2(dy, dx))
        if ring(dx, dy, s * 0.4, 1.8) and not (-100 < a < -10):
            return INK
        # The head at the arc's upper end, pointing along the turn.
        hx, hy = dx, dy + s * 0.4 - 0.9
        if -s * 0.05 <= hx <= s * 0.22 and abs(hy) <= (s * 0.22 - hx) * 0.7:
            return INK
        return CLEAR
    return pixel


def hand(closed):  # 187 (dragging) and 188 (over the picture): a hand, white with a black edge
    def inside(x, y, s):
        palm = s * 0.2 <= x <= s * 0.8 and s * 0.45 <= y <= s * 0.9
        if closed:
            fingers = s * 0.2 <= x <= s * 0.8 and s * 0.3 <= y < s * 0.45
        else:
            fingers = any(abs(x - fx * s) <= s * 0.05 and s * 0.08 <= y < s * 0.45 for fx in (0.3, 0.45, 0.6, 0.75))
        thumb = s * 0.05 <= x < s * 0.2 and s * 0.5 <= y <= s * 0.7
        return palm or fingers or thumb

    def pixel(x, y, s):
        if not inside(x, y, s):
            return CLEAR
        edge = any(not inside(x + ex, y + ey, s) for ex, ey in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return INK if edge else (255, 255, 255, 255)
    return pixel


def png(size, pixel):
    return encode_png(size, size, lambda x, y: bytes(pixel(x + 0.5, y + 0.5, size)), alpha=True)


def ico(size, pixel):
    """An icon file holding one 32-bit picture with its AND mask."""
    rows = []
    mask = []
    stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):  # bottom-up
        row = bytearray()
        bits = bytearray(stride)
        for x in range(size):
            r, g, b, a = pixel(x + 0.5, y + 0.5, size)
            row.extend((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask.append(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b"".join(rows) + b"".join(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    return directory + image


def pictures():
    """File name -> bytes."""
    return {
        "set_137.png": png(14, gear),
        "set_151.png": png(14, folder),
        "set_179.png": png(18, minus),
        "set_180.png": png(18, turn(False)),
        "set_181.png": png(18, turn(True)),
        "set_187.ico": ico(20, hand(True)),
        "set_188.ico": ico(20, hand(False)),
    }


def main():
    write_pictures_main(pictures())


if __name__ == "__main__":
    main()
