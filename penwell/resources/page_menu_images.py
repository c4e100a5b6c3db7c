"""Icons of the page menu and the label pop-up: white strokes on clear, tinted when drawn."""

from png_encode import write_pictures_main
from toolbar_images import icon

# id: (file, size, shapes) on a 16 x 16 unit grid.
ICONS = {
    172: ("pm_text.png", 12, [("letter", "A", 3.5, 2, 1.8)]),
    165: ("pm_next.png", 18, [("poly", 2.2, 6, 3, 11, 8, 6, 13)]),
    166: ("pm_previous.png", 18, [("poly", 2.2, 10, 3, 5, 8, 10, 13)]),
    171: ("pm_first.png", 16, [("poly", 2.0, 11, 3, 6, 8, 11, 13), ("line", 3.5, 3, 3.5, 13, 2.0)]),
    170: ("pm_last.png", 16, [("poly", 2.0, 5, 3, 10, 8, 5, 13), ("line", 12.5, 3, 12.5, 13, 2.0)]),
    237: ("pm_export.png", 12, [("frame", 2, 6, 14, 14, 1.6), ("line", 8, 1.5, 8, 10, 1.8),
                                ("poly", 1.8, 4.5, 5, 8, 1.5, 11.5, 5)]),
    160: ("pm_label.png", 13, [("poly", 1.6, 2, 2, 9, 2, 14, 8, 9, 14, 2, 9, 2, 2), ("disc", 5.5, 5.5, 1.4)]),
}


def page_menu_pictures():
    return {name: icon(size, shapes) for name, size, shapes in ICONS.values()}


def main():
    write_pictures_main(page_menu_pictures())


if __name__ == "__main__":
    main()
