"""Writes the pictures of the diary page window: the default page template (164) and the export entries' icons."""
import argparse
import os

from page_templates import HEIGHT, WIDTH, _lined
from png_encode import encode_png
from toolbar_images import icon

S = 1.5
# The export menu's entries: text file, document, picture (PNG resource id -> shapes on a 16 x 16 square).
EXPORT_ICONS = {
    262: [("frame", 3, 1.5, 13, 14.5, S), ("line", 5.5, 5, 10.5, 5, S), ("line", 5.5, 8, 10.5, 8, S),
          ("line", 5.5, 11, 9, 11, S)],
    177: [("frame", 3, 1.5, 13, 14.5, S), ("poly", S, 5, 5, 6.5, 11, 8, 7, 9.5, 11, 11, 5)],
    263: [("frame", 1.5, 3, 14.5, 13, S), ("poly", S, 3, 11.5, 7, 7, 10, 10, 11.5, 8.5, 14, 11),
          ("box", 10, 5, 12, 7)],
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "164.png"), "wb") as f:
        f.write(encode_png(WIDTH, HEIGHT, lambda x, y: bytes(_lined(x, y))))
    for key, shapes in EXPORT_ICONS.items():
        with open(os.path.join(out, "%d.png" % key), "wb") as f:
            f.write(icon(28, shapes))


main()
