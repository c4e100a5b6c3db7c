"""Icons of the program's dialogs, drawn as RGBA PNG pictures with the standard library only."""

from png_encode import encode_png, write_pictures_main
from toolbar_images import toolbar_pictures

RED = (0xE0, 0x3C, 0x31, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def encode_rgba(size, pixel):
    return encode_png(size, size, pixel, alpha=True)


# 5 x 7 glyphs on a unit grid.
GLYPHS = {
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "?": [".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."],
}


def bubble(size, glyph):
    """A round speech bubble with a tail at the lower left and its glyph cut out of the middle: the library
    tints every opaque pixel of the picture, so the glyph shows the ground through the bubble."""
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
            return CLEAR
        return RED

    return pixel



def shape(size, kind):
    """Small one-colour symbols of the colour picker, white on clear, tinted by the library when drawn."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = x - c, y - c
        d2 = dx * dx + dy * dy
        r = size / 2.0 - 1
        if kind == "clock":  # recent colours: a ring with two hands
            on = (r - 1.6) ** 2 <= d2 <= r * r or (abs(dx) < 0.8 and -r + 3 < dy <= 0) or (abs(dy) < 0.8 and 0 <= dx < r - 3)
        elif kind == "drop":  # theme colours: a filled disc
            on = d2 <= r * r
        elif kind == "square":  # standard colours: a filled square
            on = abs(dx) <= r - 1 and abs(dy) <= r - 1
        elif kind == "plus":  # more colours: a plus in a ring
            on = (r - 1.6) ** 2 <= d2 <= r * r or ((abs(dx) < 0.8 or abs(dy) < 0.8) and abs(dx) < r - 3 and abs(dy) < r - 3)
        else:  # no colour: a ring with a slash
            on = (r - 1.6) ** 2 <= d2 <= r * r or (abs(dx + dy) < 1.0 and d2 <= r * r)
        return WHITE if on else CLEAR

    return pixel


def pictures():
    """File name -> PNG bytes."""
    return {
        "msgbox_big.png": encode_rgba(64, bubble(64, "i")),       # 207
        "msgbox_info.png": encode_rgba(32, bubble(32, "i")),      # 175
        "msgbox_question.png": encode_rgba(32, bubble(32, "?")),  # 176
        "color_recent.png": encode_rgba(14, shape(14, "clock")),   # 138
        "color_theme.png": encode_rgba(14, shape(14, "drop")),     # 139
        "color_standard.png": encode_rgba(14, shape(14, "square")),  # 140
        "color_more.png": encode_rgba(14, shape(14, "plus")),      # 141
        "color_none.png": encode_rgba(14, shape(14, "none")),      # 224
    }


def main():
    drawn = pictures()
    drawn.update(toolbar_pictures())
    write_pictures_main(drawn)


if __name__ == "__main__":
    main()
