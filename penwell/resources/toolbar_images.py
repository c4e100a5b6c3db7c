"""Icons of the formatting tool bar and the paragraph icon picker: white strokes on clear, tinted when drawn."""
import math

from png_encode import encode_png

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

# 5 x 7 letters on a unit grid.
LETTERS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
}


def _segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    cx, cy = x0 + t * dx, y0 + t * dy
    return math.hypot(px - cx, py - cy)


def _covers(shape, u, v):
    kind = shape[0]
    if kind == "line":  # ("line", x0, y0, x1, y1, width)
        _, x0, y0, x1, y1, w = shape
        return _segment_distance(u, v, x0, y0, x1, y1) <= w / 2.0
    if kind == "poly":  # ("poly", width, x0, y0, x1, y1, ...): an open stroke through the points
        w, pts = shape[1], shape[2:]
        return any(_segment_distance(u, v, pts[i], pts[i + 1], pts[i + 2], pts[i + 3]) <= w / 2.0
                   for i in range(0, len(pts) - 2, 2))
    if kind == "box":  # ("box", x0, y0, x1, y1): filled
        _, x0, y0, x1, y1 = shape
        return x0 <= u <= x1 and y0 <= v <= y1
    if kind == "frame":  # ("frame", x0, y0, x1, y1, width): outline
        _, x0, y0, x1, y1, w = shape
        inside = x0 <= u <= x1 and y0 <= v <= y1
        inner = x0 + w <= u <= x1 - w and y0 + w <= v <= y1 - w
        return inside and not inner
    if kind == "ring":  # ("ring", cx, cy, r, width)
        _, cx, cy, r, w = shape
        return abs(math.hypot(u - cx, v - cy) - r) <= w / 2.0
    if kind == "disc":  # ("disc", cx, cy, r)
        _, cx, cy, r = shape
        return math.hypot(u - cx, v - cy) <= r
    if kind == "letter":  # ("letter", ch, x0, y0, cell): 5 x 7 cells from (x0, y0)
        _, ch, x0, y0, cell = shape
        gx, gy = int((u - x0) // cell), int((v - y0) // cell)
        rows = LETTERS[ch]
        return u >= x0 and v >= y0 and 0 <= gy < 7 and 0 <= gx < 5 and rows[gy][gx] == "#"
    raise ValueError(kind)


def icon(size, shapes):
    """A size x size picture of the shapes, drawn on a 16 x 16 unit square."""
    scale = 16.0 / size

    def pixel(x, y):
        u, v = (x + 0.5) * scale, (y + 0.5) * scale
        return WHITE if any(_covers(s, u, v) for s in shapes) else CLEAR

    return encode_png(size, size, pixel, alpha=True)


STROKE = 1.6

# PNG resource id -> (file name, size, shapes).
ICONS = {
    256: ("tb_cut.png", 14, [("ring", 4.5, 12, 2.4, STROKE), ("ring", 11.5, 12, 2.4, STROKE),
                             ("line", 6, 10, 11.5, 1.5, STROKE), ("line", 10, 10, 4.5, 1.5, STROKE)]),
    238: ("tb_copy.png", 14, [("frame", 1.5, 1.5, 10, 11, STROKE), ("frame", 6, 5, 14.5, 14.5, STROKE)]),
    240: ("tb_paste.png", 14, [("frame", 2.5, 3, 13.5, 15, STROKE), ("box", 5.5, 1, 10.5, 5)]),
    211: ("tb_picture.png", 14, [("frame", 1, 2.5, 15, 13.5, STROKE), ("poly", STROKE, 2.5, 12, 6.5, 7, 9.5, 10.5, 11, 9, 13.5, 12),
                                 ("disc", 11, 5.8, 1.6)]),
    246: ("tb_wrap.png", 12, [("line", 1.5, 3, 14.5, 3, STROKE), ("poly", STROKE, 1.5, 8, 13, 8, 14, 9.5, 13, 12, 7, 12),
                              ("poly", STROKE, 9.5, 9.5, 7, 12, 9.5, 14.5), ("line", 1.5, 13, 4, 13, STROKE)]),
    261: ("tb_autosize.png", 15, [("frame", 1.5, 5.5, 10.5, 14.5, STROKE), ("line", 7, 9, 14, 2, STROKE),
                                  ("poly", STROKE, 9.5, 2, 14, 2, 14, 6.5)]),
    271: ("tb_undo.png", 14, [("poly", STROKE, 3, 6, 11, 6, 13.5, 8.5, 13.5, 10.5, 11, 13, 6, 13),
                              ("poly", STROKE, 6.5, 2.5, 3, 6, 6.5, 9.5)]),
    269: ("tb_redo.png", 14, [("poly", STROKE, 13, 6, 5, 6, 2.5, 8.5, 2.5, 10.5, 5, 13, 10, 13),
                              ("poly", STROKE, 9.5, 2.5, 13, 6, 9.5, 9.5)]),
    274: ("tb_backspace.png", 12, [("poly", STROKE, 5, 3, 14.5, 3, 14.5, 13, 5, 13, 1, 8, 5, 3),
                                   ("line", 7.5, 5.5, 12, 10.5, STROKE), ("line", 12, 5.5, 7.5, 10.5, STROKE)]),
    162: ("tb_delete.png", 12, [("line", 1.5, 3.5, 14.5, 3.5, STROKE), ("line", 6, 1.5, 10, 1.5, STROKE),
                                ("poly", STROKE, 3.5, 4, 4.5, 14.5, 11.5, 14.5, 12.5, 4),
                                ("line", 6.5, 6.5, 6.5, 12, STROKE), ("line", 9.5, 6.5, 9.5, 12, STROKE)]),
    258: ("tb_search.png", 14, [("ring", 6.5, 6.5, 4.8, STROKE + 0.2), ("line", 10, 10, 14.5, 14.5, STROKE + 0.6)]),
    223: ("tb_url.png", 14, [("ring", 8, 8, 6.5, STROKE), ("line", 1.5, 8, 14.5, 8, STROKE),
                             ("line", 8, 1.5, 8, 14.5, STROKE), ("line", 3, 4.5, 13, 4.5, 1.2), ("line", 3, 11.5, 13, 11.5, 1.2)]),
    241: ("tb_bold.png", 10, [("letter", "B", 2.5, 1.5, 2.0), ("letter", "B", 3.3, 1.5, 2.0)]),
    255: ("tb_italic.png", 10, [("line", 6.5, 2, 13.5, 2, STROKE + 0.4), ("line", 2.5, 14, 9.5, 14, STROKE + 0.4),
                                ("line", 10.5, 2, 5.5, 14, STROKE + 0.4)]),
    250: ("tb_underline.png", 10, [("letter", "U", 3, 0.5, 2.0), ("line", 2, 15, 14, 15, STROKE)]),
    251: ("tb_strike.png", 12, [("letter", "S", 3, 1, 2.0), ("line", 1, 8, 15, 8, STROKE)]),
    249: ("tb_textcolor.png", 16, [("letter", "A", 3.5, 0.5, 1.8), ("box", 1.5, 14, 14.5, 15.5)]),
    252: ("tb_highlight.png", 13, [("poly", STROKE, 4, 11, 11, 2, 14, 4.5, 7, 13.5, 4, 11), ("line", 4, 11, 2, 14, STROKE),
                                   ("box", 1, 14.5, 15, 16)]),
    267: ("tb_clearformat.png", 16, [("poly", STROKE, 2, 10, 8, 3, 13.5, 7.5, 7.5, 14.5, 4.5, 14.5, 2, 12, 2, 10),
                                     ("line", 5, 7, 10.5, 11.5, STROKE), ("line", 8, 14.5, 15, 14.5, STROKE)]),
    216: ("tb_paraicon.png", 18, [("ring", 8, 8, 6.5, STROKE), ("disc", 5.7, 6.3, 1.1), ("disc", 10.3, 6.3, 1.1),
                                  ("poly", STROKE, 4.8, 9.6, 6.5, 11.4, 9.5, 11.4, 11.2, 9.6)]),
    254: ("tb_grow.png", 17, [("letter", "A", 0.5, 3.5, 1.8), ("line", 12.5, 1, 12.5, 7, STROKE), ("line", 9.5, 4, 15.5, 4, STROKE)]),
    248: ("tb_shrink.png", 17, [("letter", "A", 0.5, 3.5, 1.8), ("line", 9.5, 4, 15.5, 4, STROKE)]),
    257: ("tb_lineheight.png", 15, [("poly", STROKE, 1.5, 4.5, 4, 2, 6.5, 4.5), ("line", 4, 2, 4, 14, STROKE),
                                    ("poly", STROKE, 1.5, 11.5, 4, 14, 6.5, 11.5), ("line", 8.5, 3, 15, 3, STROKE),
                                    ("line", 8.5, 8, 15, 8, STROKE), ("line", 8.5, 13, 15, 13, STROKE)]),
}


def toolbar_pictures():
    """File name -> PNG bytes."""
    return {name: icon(size, shapes) for name, size, shapes in ICONS.values()}
