#!/usr/bin/env python3
"""Writes the home catalogue's pictures (books/catalogue/art) and the achievement icons
(books/gamedata/art) in the shared style. Run again after a change:
    python3 books/art/tools/zenquil_menu_art.py
"""
import os
import random

import zenquil_art as z

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..")


def write(folder, name, text):
    path = os.path.join(ROOT, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, f"{name}.svg"), "w") as f:
        f.write(text)


def diamond(x, y, s):
    return (z.P(f"M{x} {y + 60 * s:.0f}l{-70 * s:.0f} {-70 * s:.0f}l{30 * s:.0f} {-40 * s:.0f}h{80 * s:.0f}"
                f"l{30 * s:.0f} {40 * s:.0f}z", "#7fd3e6", 8)
            + z.P(f"M{x - 40 * s:.0f} {y - 50 * s:.0f}l{40 * s:.0f} {110 * s:.0f}l{40 * s:.0f} {-110 * s:.0f}",
                  "none", 5) + z.P(f"M{x - 70 * s:.0f} {y - 10 * s:.0f}h{140 * s:.0f}", "none", 5))


def coin(x, y, s):
    return z.C(x, y, 70 * s, z.LAMP, 8) + z.C(x, y, 46 * s, z.light(z.LAMP), 5) + z.E(x, y, 14 * s, 28 * s, z.EMBER, 4)


def ticket(x, y, s):
    return (z.R(x - 90 * s, y - 55 * s, 180 * s, 110 * s, z.ROSE, 8, 16)
            + z.P(f"M{x - 30 * s:.0f} {y - 55 * s:.0f}v{110 * s:.0f}", "none", 5, ' stroke-dasharray="12 12"')
            + z.C(x + 30 * s, y, 20 * s, z.light(z.ROSE), 5))


def tile(inner, bg):
    body = z.R(8, 8, 240, 240, bg, 8, 40) + z.glow(128, 128, 120) + inner
    return z.svg(256, 256, body, z.GLOW)


def book_tile(title, sky, inner):
    rng = random.Random(len(title))
    body = (z.R(-10, -10, 740, 1000, sky, 0) + z.stars(rng, 720, 960, 60) + inner
            + f'<text x="360" y="150" font-family="serif" font-size="96" font-weight="bold" text-anchor="middle" '
            f'fill="{z.LAMP}" stroke="{z.INK}" stroke-width="7" paint-order="stroke">{title}</text>'
            + z.R(10, 10, 700, 940, "none", 10, 30))
    return z.svg(720, 960, body, z.GLOW)


def main():
    # Ad tiles, in the order of the catalogue's ads.
    ads = [tile(diamond(128, 140, .9), z.TEAL), tile(coin(128, 128, 1.1), z.VIOLET),
           tile(ticket(128, 128, 1.0), z.NIGHT), tile(diamond(100, 150, .6) + diamond(160, 120, .6), z.DUSK),
           tile(coin(100, 140, .8) + coin(160, 110, .8), z.JADE), tile(diamond(128, 140, 1.0), z.ROSE)]
    for i, svg in enumerate(ads):
        write("books/catalogue/art", 70001 + i, svg)
    # The two books' tiles.
    lake = (z.P("M0 700l80 -160l60 80l70 -220l70 140l80 -100l90 200l80 -120l90 160l100 -80V960H0z", z.DUSK, 4)
            + "".join(z.R(60 + i * 110, 640 - (i % 3) * 40, 30, 44, z.LAMP, 3, 14) for i in range(6))
            + z.R(-10, 760, 740, 220, "#1f4b5a", 4) + z.P("M60 820q150 -30 300 0t300 0", "none", 8, f' stroke="{z.MIST}"'))
    write("books/catalogue/art", 70101, book_tile("Velmora", z.NIGHT, lake))
    ring = (z.earth(360, 1000, 420) + z.E(360, 480, 300, 80, "none", 30, f' stroke="{z.STEEL}"')
            + z.E(360, 480, 300, 80, "none", 8, f' stroke="{z.LAMP}"') + z.tin(360, 560, 1.3) + z.teapot(560, 760, .6))
    write("books/catalogue/art", 70102, book_tile("Zenquil", z.NIGHT, ring))

    # Achievement icons: episodes, books read, premium choices, premium outfits.
    book = z.R(60, 60, 136, 150, z.TEAL, 8, 10) + z.R(80, 80, 96, 110, z.PAPER, 5, 6) + z.P("M100 110h56M100 140h56", "none", 6)
    shelf = "".join(z.R(50 + i * 54, 60, 44, 150, c, 7, 8) for i, c in enumerate((z.ROSE, z.TEAL, z.VIOLET)))
    hanger = (z.P("M128 60a20 20 0 1 1 20 20v14l80 70H28l80 -70", "none", 10)
              + z.P("M60 180h136l-20 50H80z", z.ROSE, 7))
    icons = [book, shelf, diamond(128, 140, 1.0), hanger]
    for i, inner in enumerate(icons):
        write("books/gamedata/art", 71001 + i, tile(inner, z.NIGHT))


if __name__ == "__main__":
    main()
