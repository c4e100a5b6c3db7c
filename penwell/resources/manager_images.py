"""Pictures of the book dialogs and the manager window, drawn as PNG files with the standard library only."""
import argparse
import math

from png_encode import encode_png, write_changed

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


GLYPH = (0x4A, 0x4A, 0x4A, 255)


def gear(x, y, s):  # 134: the settings switch, a gear; the library tints it white on the theme colour when checked
    c = s / 2.0
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    tooth = math.cos(angle * 8) > 0.3
    outer = s * (0.30 if tooth else 0.24)
    return GLYPH if s * 0.10 < r < outer else CLEAR


def books(x, y, s):  # 169: the book list switch, three book spines on a shelf
    for left, top in ((0.27, 0.30), (0.44, 0.24), (0.61, 0.32)):
        if left * s <= x < (left + 0.12) * s and top * s <= y < 0.70 * s:
            return GLYPH
    if 0.22 * s <= x < 0.78 * s and 0.72 * s <= y < 0.76 * s:
        return GLYPH
    return CLEAR


def pen(x, y, s):  # 142: rename, a slanted pen over a base line
    c = s / 2.0
    shaft = abs((x - c) + (y - c) - 1) < 1.3 and s * 0.15 < x < s * 0.85
    base = y > s * 0.82 and s * 0.1 < x < s * 0.9
    return BLACK if shaft or base else CLEAR


def check(x, y, s):  # 235: the check mark of a selected tile
    u, v = x / s, y / s
    short = abs(v - (u + 0.25)) < 0.12 and 0.12 < u < 0.42
    long_ = abs(v - (1.1 - u)) < 0.12 and 0.38 < u < 0.9
    return BLACK if short or long_ else CLEAR


def pictures():
    """File name -> PNG bytes."""
    def icon(size, draw):
        return encode_png(size, size, lambda x, y: draw(x + 0.5, y + 0.5, size), alpha=True)
    return {
        "134.png": icon(48, gear),
        "169.png": icon(48, books),
        "142.png": icon(12, pen),
        "235.png": icon(12, check),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    write_changed(parser.parse_args().out, pictures())


if __name__ == "__main__":
    main()
