"""Writes the icons both books and the home screen share (256 x 256, 8 px ink outline):
currencies, the emojis of the books' emoji lists, and the UI icons."""

import math
import sys

from svgkit import (INK, NIGHT, DUSK, MIST, PAPER, LAMP, EMBER, ROSE, shade, light, svg, rect,
                    circle, ellipse, path, poly, line, glow_def, glow, write)

OUT = sys.argv[1] if len(sys.argv) > 1 else "books/art/common"
LW = 8


def icon(body, defs=""):
    return svg(256, 256, body, defs)


def diamond():
    return icon(glow(128, 128, 120) + poly([(128, 28), (220, 104), (128, 228), (36, 104)], "#7fc8e8", LW) +
                poly([(128, 28), (170, 104), (128, 228), (86, 104)], light("#7fc8e8"), 4) +
                line(36, 104, 220, 104, INK, 4) + circle(176, 72, 8, PAPER, 0),
                glow_def("g", "#7fc8e8", 0.5))


def coin():
    return icon(circle(128, 128, 100, LAMP, LW) + circle(128, 128, 72, shade(LAMP), 4) +
                path("M128,84 Q160,120 128,172 Q96,120 128,84 Z", PAPER, 5))


def ticket():
    return icon(path("M28,80 L228,80 L228,110 Q206,128 228,146 L228,176 L28,176 L28,146 Q50,128 28,110 Z",
                     ROSE, LW) + line(80, 88, 80, 168, PAPER, 5, 'stroke-dasharray="10 10"') +
                circle(150, 128, 24, LAMP, 5))


def face_base():
    return circle(128, 128, 104, LAMP, LW)


def emoji(kind):
    eyes = circle(92, 110, 12, INK, 0) + circle(164, 110, 12, INK, 0)
    if kind == "heart":
        return icon(path("M128,220 L40,128 Q10,80 60,56 Q100,44 128,88 Q156,44 196,56 Q246,80 216,128 Z",
                         ROSE, LW) + circle(84, 92, 12, PAPER, 0))
    if kind == "laugh":
        return icon(face_base() + path("M76,108 Q92,88 108,108 M148,108 Q164,88 180,108", "none", 0,
                                       f'stroke="{INK}" stroke-width="8" stroke-linecap="round"') +
                    path("M70,140 Q128,220 186,140 Z", "#6e2230", 6))
    if kind == "wow":
        return icon(face_base() + eyes + ellipse(128, 170, 24, 32, "#6e2230", 6) +
                    path("M72,78 Q92,64 112,74 M144,74 Q164,64 184,78", "none", 0,
                         f'stroke="{INK}" stroke-width="7" stroke-linecap="round"'))
    if kind == "tear":
        return icon(face_base() + eyes + path("M96,178 Q128,150 160,178", "none", 0,
                                              f'stroke="{INK}" stroke-width="8" stroke-linecap="round"') +
                    path("M176,124 Q196,156 176,168 Q156,156 176,124 Z", "#7fc8e8", 5))
    if kind == "angry":
        return icon(circle(128, 128, 104, EMBER, LW) + eyes +
                    path("M70,84 L112,100 M186,84 L144,100", "none", 0,
                         f'stroke="{INK}" stroke-width="9" stroke-linecap="round"') +
                    path("M92,180 Q128,152 164,180", "none", 0,
                         f'stroke="{INK}" stroke-width="8" stroke-linecap="round"'))
    if kind == "flame":
        return icon(glow(128, 140, 110) + path("M128,28 Q210,110 180,180 Q160,228 128,228 Q96,228 76,180 "
                                               "Q56,120 110,80 Q110,130 140,140 Q150,90 128,28 Z", LAMP, LW) +
                    path("M128,228 Q100,200 116,160 Q130,190 146,176 Q156,210 128,228 Z", EMBER, 5),
                    glow_def("g", LAMP, 0.5))
    raise ValueError(kind)


def ui(kind):
    s = f'stroke="{INK}" stroke-width="{LW}" stroke-linecap="round" stroke-linejoin="round"'
    bg = circle(128, 128, 112, PAPER, LW)
    if kind == "home":
        return icon(bg + path("M60,132 L128,68 L196,132 L180,132 L180,196 L76,196 L76,132 Z", LAMP, LW) +
                    rect(112, 150, 32, 46, INK, 0))
    if kind == "back":
        return icon(bg + path("M150,64 L86,128 L150,192", "none", 0, s))
    if kind == "close":
        return icon(bg + path("M84,84 L172,172 M172,84 L84,172", "none", 0, s))
    if kind == "play":
        return icon(bg + poly([(100, 72), (188, 128), (100, 184)], LAMP, LW))
    if kind == "info":
        return icon(bg + circle(128, 80, 12, INK, 0) + line(128, 112, 128, 188, INK, 18))
    if kind == "lock":
        return icon(bg + path("M92,120 L92,96 Q92,60 128,60 Q164,60 164,96 L164,120", "none", 0, s) +
                    rect(76, 118, 104, 80, LAMP, LW, 12) + circle(128, 152, 10, INK, 0))
    if kind == "star":
        pts = [(128 + (90 if i % 2 == 0 else 40) * math.sin(i * math.pi / 5),
                132 - (90 if i % 2 == 0 else 40) * math.cos(i * math.pi / 5)) for i in range(10)]
        return icon(poly(pts, LAMP, LW))
    if kind == "settings":
        teeth = "".join(rect(116, 34, 24, 40, MIST, 6, 4).replace("/>", f' transform="rotate({a},128,128)"/>')
                        for a in range(0, 360, 45))
        return icon(teeth + circle(128, 128, 68, MIST, LW) + circle(128, 128, 26, PAPER, LW))
    if kind in ("sound-on", "sound-off"):
        b = bg + poly([(62, 108), (92, 108), (134, 70), (134, 186), (92, 148), (62, 148)], LAMP, LW)
        if kind == "sound-on":
            b += path("M156,96 Q180,128 156,160 M176,76 Q214,128 176,180", "none", 0, s)
        else:
            b += path("M156,100 L204,156 M204,100 L156,156", "none", 0, s)
        return icon(b)
    if kind == "stats":
        return icon(bg + rect(70, 130, 30, 60, ROSE, 6) + rect(113, 90, 30, 100, LAMP, 6) +
                    rect(156, 110, 30, 80, MIST, 6))
    if kind == "points":
        return icon(bg + path("M128,190 L72,134 Q52,100 86,88 Q112,82 128,112 Q144,82 170,88 Q204,100 184,134 Z",
                              ROSE, LW))
    raise ValueError(kind)


def main():
    write(OUT, "diamond.svg", diamond())
    write(OUT, "coin.svg", coin())
    write(OUT, "ticket.svg", ticket())
    for e in ("heart", "laugh", "wow", "tear", "angry", "flame"):
        write(OUT, f"emoji-{e}.svg", emoji(e))
    for u in ("home", "back", "close", "play", "info", "lock", "star", "settings", "sound-on",
              "sound-off", "stats", "points"):
        write(OUT, f"ui-{u}.svg", ui(u))


if __name__ == "__main__":
    main()
