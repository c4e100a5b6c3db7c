"""Page templates of the shipped catalogue, drawn as PNG pictures with the standard library only."""
from png_encode import encode_png

WIDTH = 640
HEIGHT = 420


def _lined(x, y):
    if 58 <= x <= 59:
        return (228, 150, 150)  # margin
    if y >= 56 and (y - 56) % 28 == 0:
        return (184, 206, 228)
    return (253, 250, 240)


def _grid(x, y):
    if x % 100 == 0 or y % 100 == 0:
        return (176, 210, 190)
    if x % 20 == 0 or y % 20 == 0:
        return (214, 232, 220)
    return (250, 252, 250)


def _dots(x, y):
    if x % 24 in (11, 12) and y % 24 in (11, 12):
        return (196, 190, 184)
    return (248, 246, 242)


def _kraft(x, y):
    shade = y * 24 // HEIGHT
    ground = (222 - shade, 196 - shade, 160 - shade)
    inset = min(x, y, WIDTH - 1 - x, HEIGHT - 1 - y)
    if inset in (16, 17) or inset == 22:
        return (150, 112, 76)
    return ground


# Catalogue keys with their drawing functions, in the order the picker lists them.
TEMPLATES = [
    ("idt_tmp_lined", _lined),
    ("idt_tmp_grid", _grid),
    ("idt_tmp_dots", _dots),
    ("idt_tmp_kraft", _kraft),
]


def pictures():
    """(key, PNG bytes) of every catalogue template."""
    return [(key, encode_png(WIDTH, HEIGHT, draw)) for key, draw in TEMPLATES]
