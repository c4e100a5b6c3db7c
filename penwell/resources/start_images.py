"""Writes the program's small PNG pictures (program icon, button glyphs, default avatar)."""
import argparse
import math
import os

from png_encode import encode_png


def png(path, size, pixel):
    data = encode_png(size, size, lambda x, y: bytes(pixel(x + 0.5, y + 0.5, size)), alpha=True)
    with open(path, "wb") as f:
        f.write(data)


def clear():
    return (0, 0, 0, 0)


def book(x, y, s):  # 132: the program icon, a teal book with a white page line
    c = s / 2
    if abs(x - c) < s * 0.42 and abs(y - c) < s * 0.45:
        if abs(x - c) < 1.0 or (abs(y - c * 1.3) < 0.8 and abs(x - c) < s * 0.3):
            return (255, 255, 255, 255)
        return (0x2E, 0x9C, 0x94, 255)
    return clear()


def plus(x, y, s):  # 161: new book
    c = s / 2
    return (0, 0, 0, 255) if (abs(x - c) < 1.0 and abs(y - c) < s * 0.4) or (abs(y - c) < 1.0 and abs(x - c) < s * 0.4) else clear()


def lock(x, y, s):  # 167: the password field
    c = s / 2
    body = abs(x - c) < s * 0.38 and s * 0.45 < y < s * 0.95
    r = math.hypot(x - c, y - s * 0.45)
    shackle = y < s * 0.45 and s * 0.2 < r < s * 0.32
    return (0, 0, 0, 255) if body or shackle else clear()


def arrow(x, y, s):  # 168: the book list's drop arrow
    top, bottom = s * 0.35, s * 0.7
    if top <= y <= bottom and abs(x - s / 2) <= (bottom - y) * 1.2:
        return (0, 0, 0, 255)
    return clear()


def avatar(x, y, s):  # 178: the default avatar, head and shoulders on a light ground
    c = s / 2
    if math.hypot(x - c, y - c) > c:
        return clear()
    if math.hypot(x - c, y - s * 0.38) < s * 0.18:
        return (0x81, 0xD8, 0xCF, 255)
    if y > s * 0.62 and math.hypot(x - c, y - s * 1.0) < s * 0.42:
        return (0x81, 0xD8, 0xCF, 255)
    return (0xF2, 0xF7, 0xF7, 255)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    for name, size, pixel in (("132", 32, book), ("161", 12, plus), ("167", 12, lock), ("168", 12, arrow),
                              ("178", 96, avatar)):
        png(os.path.join(out, name + ".png"), size, pixel)


main()
