"""Writes the pictures of the diary page window: the default page template (164)."""
import argparse
import os

from page_templates import HEIGHT, WIDTH, _lined
from png_encode import encode_png


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "164.png"), "wb") as f:
        f.write(encode_png(WIDTH, HEIGHT, lambda x, y: bytes(_lined(x, y))))


main()
