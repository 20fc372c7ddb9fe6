"""Writes Velmora's character layers: bodies, faces with their expressions, hair, outfits and
accessories, on the 720 x 1580 figure canvas of STYLE.md (faces on the 200 x 240 face box)."""

import sys

from svgkit import (INK, DUSK, MIST, PAPER, LAMP, EMBER, ROSE, SKIN, mix, shade, light, svg,
                    rect, circle, ellipse, path, poly, line, write)

W, H = 720, 1580
LW = 6
OUT = sys.argv[1] if len(sys.argv) > 1 else "books/art/velmora"

# --- bodies --------------------------------------------------------------------------------

HEAD = ("M248,190 C248,92 300,64 360,64 C420,64 472,92 472,190 "
        "C472,272 420,336 360,340 C300,336 248,272 248,190 Z")
SHOULDER = 170


def body(tone, freckles=False):
    s = SKIN[tone]
    sd = shade(s)
    x0, x1 = 360 - SHOULDER, 360 + SHOULDER
    out = []
    for side in (-1, 1):  # arms first, the torso covers their tops
        xs = 360 + side * (SHOULDER + 6)
        xh = 360 + side * (SHOULDER + 34)
        out.append(path(f"M{xs - side * 40},470 Q{xs + side * 10},480 {xs + side * 16},560 "
                        f"L{xh + side * 18},1110 L{xh - side * 44},1110 L{xs - side * 44},600 Z",
                        s, LW))
        out.append(ellipse(xh - side * 12, 1140, 40, 52, s, LW))
    out.append(rect(322, 300, 76, 150, s, LW))
    out.append(path(f"M322,396 Q{x0},400 {x0 - 6},500 L{x0 + 30},900 Q{x0 - 10},1100 {x0 + 20},1580 "
                    f"L{x1 - 20},1580 Q{x1 + 10},1100 {x1 - 30},900 L{x1 + 6},500 Q{x1},400 398,396 Z",
                    s, LW))
    # a plain undershirt, so a look never shows more than the story means to
    out.append(path(f"M{x0 + 16},560 Q360,600 {x1 - 16},560 L{x1 - 40},900 L{x1 - 24},1580 "
                    f"L{x0 + 24},1580 L{x0 + 40},900 Z", DUSK, LW))
    out.append(rect(326, 330, 68, 40, sd, 0))  # shadow under the jaw
    for side in (-1, 1):
        out.append(ellipse(360 + side * 110, 205, 16, 30, s, LW))
    out.append(path(HEAD, s, LW))
    # Light from the upper left: a flat shadow down the head's right side and a highlight on the
    # left of the brow, then the outline again over both.
    out.append(f'<g clip-path="url(#head)"><ellipse cx="512" cy="222" rx="100" ry="190" fill="{sd}"/>'
               f'<ellipse cx="300" cy="150" rx="34" ry="22" fill="{light(s)}" fill-opacity=".55"/></g>')
    out.append(path(HEAD, "none", LW))
    out.append(path("M300,316 Q360,350 420,316", "none", 0, f'stroke="{sd}" stroke-width="6"'))
    if freckles:
        for dx, dy in ((-58, 236), (-44, 246), (-66, 250), (58, 236), (44, 246), (66, 250)):
            out.append(circle(360 + dx, dy, 3, sd, 0))
    return svg(W, H, "".join(out), f'<clipPath id="head"><path d="{HEAD.strip()}"/></clipPath>')


BODIES = {
    45011: ("porcelain", True), 45012: ("peach", False), 45013: ("olive", False),
    45014: ("umber", False),
    45021: ("peach", False), 45022: ("porcelain", True), 45023: ("olive", False),
    45024: ("porcelain", True), 45025: ("umber", False), 45026: ("porcelain", False),
    45027: ("peach", False), 45028: ("peach", True), 45029: ("olive", False),
}

# --- faces (200 x 240, features only) ------------------------------------------------------

EX, EY = (64, 136), 110


def eye(x, iris, scale=1.0, look=(0, 0), lid=0.0, lashes=False):
    rx, ry = 22 * scale, 14 * scale
    o = ellipse(x, EY, rx, ry, "#faf8f4", 3)
    o += circle(x + look[0], EY + look[1], 11 * scale, iris, 0)
    o += circle(x + look[0], EY + look[1], 5 * scale, INK, 0)
    o += circle(x + look[0] + 4, EY + look[1] - 4, 3, "#ffffff", 0)
    if lid > 0:  # upper lid lowered by a fraction of the eye
        o += rect(x - rx - 2, EY - ry - 2, 2 * rx + 4, (2 * ry + 4) * lid, "#00000000", 0)
        o += path(f"M{x - rx},{EY - ry + 2 * ry * lid} Q{x},{EY - ry + 2 * ry * lid - 6} "
                  f"{x + rx},{EY - ry + 2 * ry * lid}", "none", 0,
                  f'stroke="{INK}" stroke-width="5" stroke-linecap="round"')
    top = f"M{x - rx},{EY} Q{x},{EY - ry * 2.1} {x + rx},{EY}"
    o += path(top, "none", 0, f'stroke="{INK}" stroke-width="{6 if lashes else 4}" stroke-linecap="round"')
    if lashes:
        o += line(x + rx, EY - 2, x + rx + 9, EY - 9, INK, 4)
    return o


def closed_eye(x, happy=False):
    d = (f"M{x - 20},{EY + 2} Q{x},{EY - 16} {x + 20},{EY + 2}" if happy else
         f"M{x - 20},{EY} Q{x},{EY + 10} {x + 20},{EY}")
    return path(d, "none", 0, f'stroke="{INK}" stroke-width="5" stroke-linecap="round"')


def brow(x, colour, tilt=0.0, lift=0.0, side=1):
    """tilt > 0 lowers the inner end (angry), < 0 raises it (sad)."""
    inner = x + side * 24
    outer = x - side * 24
    yi = 84 - lift + tilt * 10
    yo = 82 - lift - tilt * 4
    return path(f"M{outer},{yo} Q{x},{min(yi, yo) - 8} {inner},{yi}", "none", 0,
                f'stroke="{colour}" stroke-width="8" stroke-linecap="round"')


def mouth(kind, lips):
    dark = "#6e2230"
    if kind == "neutral":
        return path("M84,178 Q100,185 116,178", "none", 0,
                    f'stroke="{lips}" stroke-width="6" stroke-linecap="round"')
    if kind == "smile":
        return path("M76,172 Q100,206 124,172 Q100,182 76,172 Z", dark, 3) + \
            path("M84,176 Q100,184 116,176", "none", 0, 'stroke="#ffffff" stroke-width="4"')
    if kind == "open":
        return ellipse(100, 184, 14, 18, dark, 3)
    if kind == "talk":
        return ellipse(100, 182, 12, 8, dark, 3)
    if kind == "frown":
        return path("M82,188 Q100,172 118,188", "none", 0,
                    f'stroke="{lips}" stroke-width="6" stroke-linecap="round"')
    if kind == "smirk":
        return path("M84,182 Q104,186 120,172", "none", 0,
                    f'stroke="{lips}" stroke-width="6" stroke-linecap="round"')
    if kind == "small":
        return path("M92,180 Q100,184 108,180", "none", 0,
                    f'stroke="{lips}" stroke-width="6" stroke-linecap="round"')
    raise ValueError(kind)


def blush():
    return (ellipse(48, 150, 20, 9, ROSE, 0, 'opacity="0.45"') +
            ellipse(152, 150, 20, 9, ROSE, 0, 'opacity="0.45"'))


def expression(name, iris, browc, lips, lashes):
    L, R = EX
    nose = path("M100,128 Q94,148 104,152", "none", 0,
                f'stroke="{INK}" stroke-width="4" stroke-linecap="round" opacity="0.35"')
    eyes = {"L": "", "R": ""}
    brows = ""
    m = ""
    extra = ""
    if name == "neutral":
        eyes = {"L": eye(L, iris, lashes=lashes), "R": eye(R, iris, lashes=lashes)}
        brows = brow(L, browc, side=1) + brow(R, browc, side=-1)
        m = mouth("neutral", lips)
    elif name == "happy":
        eyes = {"L": closed_eye(L, True), "R": closed_eye(R, True)}
        brows = brow(L, browc, lift=6, side=1) + brow(R, browc, lift=6, side=-1)
        m = mouth("smile", lips)
        extra = blush()
    elif name == "angry":
        eyes = {"L": eye(L, iris, lid=0.3, lashes=lashes), "R": eye(R, iris, lid=0.3, lashes=lashes)}
        brows = brow(L, browc, tilt=1.4, side=1) + brow(R, browc, tilt=1.4, side=-1)
        m = mouth("frown", lips)
    elif name == "surprised":
        eyes = {"L": eye(L, iris, 1.2, lashes=lashes), "R": eye(R, iris, 1.2, lashes=lashes)}
        brows = brow(L, browc, lift=14, side=1) + brow(R, browc, lift=14, side=-1)
        m = mouth("open", lips)
    elif name == "sad":
        eyes = {"L": eye(L, iris, look=(0, 3), lid=0.2, lashes=lashes),
                "R": eye(R, iris, look=(0, 3), lid=0.2, lashes=lashes)}
        brows = brow(L, browc, tilt=-1.4, side=1) + brow(R, browc, tilt=-1.4, side=-1)
        m = mouth("frown", lips)
    elif name == "flirt":
        eyes = {"L": eye(L, iris, lid=0.45, look=(3, 0), lashes=lashes),
                "R": eye(R, iris, lid=0.2, look=(3, 0), lashes=lashes)}
        brows = brow(L, browc, side=1) + brow(R, browc, lift=10, side=-1)
        m = mouth("smirk", lips)
        extra = blush()
    elif name == "shy":
        eyes = {"L": eye(L, iris, look=(-4, 5), lid=0.25, lashes=lashes),
                "R": eye(R, iris, look=(-4, 5), lid=0.25, lashes=lashes)}
        brows = brow(L, browc, tilt=-0.6, side=1) + brow(R, browc, tilt=-0.6, side=-1)
        m = mouth("small", lips)
        extra = blush()
    elif name == "blinking":
        eyes = {"L": closed_eye(L), "R": closed_eye(R)}
        brows = brow(L, browc, side=1) + brow(R, browc, side=-1)
        m = mouth("neutral", lips)
    elif name == "speaking":
        eyes = {"L": eye(L, iris, lashes=lashes), "R": eye(R, iris, lashes=lashes)}
        brows = brow(L, browc, lift=3, side=1) + brow(R, browc, lift=3, side=-1)
        m = mouth("talk", lips)
    g = (f'<g id="EyeL">{eyes["L"]}</g><g id="EyeR">{eyes["R"]}</g>'
         f'<g id="Brows">{brows}</g>{nose}<g id="Mouth">{m}</g><g id="Blush">{extra}</g>')
    return g


EXPRESSIONS = ["neutral", "happy", "angry", "surprised", "sad", "flirt", "shy", "blinking",
               "speaking"]


def face(iris, browc, lips, lashes, only=None):
    groups = []
    for e in EXPRESSIONS:
        shown = (e == "neutral") if only is None else (e == only)
        vis = "" if shown else ' display="none"'
        groups.append(f'<g id="expr-{e}"{vis}>{expression(e, iris, browc, lips, lashes)}</g>')
    return svg(200, 240, "".join(groups))


FACES = {
    35011: ("#3f7a6e", "#6b3a24", "#b8475f", True),
    35012: ("#5a3a22", "#2a1c14", "#a84a55", True),
    35013: ("#6b4a2a", "#1d1410", "#9a4a50", False),
    35014: ("#3a2a1c", "#14100c", "#8a3e46", False),
    35021: ("#4a6a9a", "#2a2230", "#a0505a", False),  # Caspian
    35022: ("#6a8a4a", "#8a6a3a", "#b0606a", False),  # Tobias
    35023: ("#4a6a9a", "#2a2230", "#b8475f", True),   # Cassia
    35024: ("#6a8a4a", "#9a3a24", "#c0505f", True),   # Tamsin
    35025: ("#5a4a3a", "#1d1410", "#8a4a4a", False),  # Rook
    35026: ("#6a4a8a", "#1d1420", "#8a2236", True),   # Isolde
    35027: ("#8a9aa8", "#9aa0a8", "#8a5a60", True),   # Graves
    35028: ("#4a7a9a", "#a0502a", "#c0606a", False),  # Pip
    35029: ("#3f7a6e", "#7a7a80", "#a0505a", True),   # Marisol
}

# --- hair ----------------------------------------------------------------------------------

FRONT = {
    "wavy": ("M238,206 C226,92 292,40 362,40 C444,40 498,96 484,214 C474,160 452,128 424,116 "
             "C386,150 318,160 280,148 C262,164 248,186 238,206 Z"),
    "crop": ("M244,184 C238,82 300,46 360,46 C426,46 484,82 476,184 C462,138 440,120 360,114 "
             "C290,118 262,138 244,184 Z"),
    "bob": ("M236,300 C224,96 290,38 360,38 C432,38 496,96 484,300 L452,300 C458,226 452,176 442,150 "
            "L278,150 C268,176 262,226 268,300 Z"),
    "part": ("M242,210 C232,90 300,44 360,44 C420,44 488,90 478,210 C466,150 424,108 362,98 "
             "C300,108 256,150 242,210 Z"),
    "slick": ("M246,170 C242,80 300,48 360,48 C420,48 478,80 474,170 C450,120 420,104 360,102 "
              "C300,104 270,120 246,170 Z"),
    "shaggy": ("M240,200 C228,86 296,40 360,40 C428,40 494,86 480,200 L462,150 L446,172 L430,134 "
               "L404,160 L384,128 L358,156 L334,126 L312,160 L292,132 L274,170 L258,146 Z"),
}


def curly_front(c):
    out = []
    for i in range(11):
        t = i / 10
        x = 248 + 224 * t
        y = 120 - 70 * (1 - (2 * t - 1) ** 2)
        out.append(circle(x, y, 40, c, LW))
    return "".join(out)


def front_hair(style, c):
    if style == "curly":
        body_ = curly_front(c)
    else:
        body_ = path(FRONT[style], c, LW)
        body_ += path(FRONT[style], "none", 0,
                      f'stroke="{light(c)}" stroke-width="10" stroke-dasharray="40 180" opacity="0.7"')
    if style in ("wavy", "part"):  # locks along the cheeks, outside the face box
        for side in (-1, 1):
            x = 360 + side * 118
            body_ += path(f"M{x - 14},170 Q{x + side * 12},260 {x - side * 4},350 "
                          f"Q{x - side * 24},260 {x - 14 - side * 8},180 Z", c, LW)
    return svg(W, H, body_)


def back_hair(style, c):
    d = shade(c)
    if style == "long":
        b = path("M228,160 C220,60 300,30 360,30 C420,30 500,60 492,160 C520,400 540,620 520,760 "
                 "L200,760 C180,620 200,400 228,160 Z", d, LW)
    elif style == "short":
        b = ellipse(360, 178, 128, 134, d, LW)
    elif style == "bob":
        b = path("M228,180 C224,70 300,30 360,30 C420,30 496,70 492,180 L500,360 L220,360 Z", d, LW)
    elif style == "afro":
        b = circle(360, 170, 196, d, LW)
    elif style == "braid":
        b = ellipse(360, 178, 126, 132, d, LW)
        for i in range(9):
            b += ellipse(468 + i * 4, 330 + i * 64, 34 - i, 40, d, LW)
    elif style == "bun":
        b = ellipse(360, 178, 124, 130, d, LW) + circle(360, 44, 62, d, LW)
    elif style == "pony":
        b = ellipse(360, 178, 124, 130, d, LW) + path(
            "M430,110 Q560,200 520,520 Q500,620 470,560 Q500,380 420,170 Z", d, LW)
    else:
        raise ValueError(style)
    return svg(W, H, b)


HAIR = {  # front id: (front style, back style, colour)
    15033: ("wavy", "long", "#8a3a24"),
    15034: ("crop", "short", "#1d1a22"),
    15035: ("bob", "bob", "#6b4226"),
    15036: ("curly", "afro", "#2a1c14"),
    15037: ("part", "braid", "#d9b46a"),
    15038: ("slick", "bun", "#9a8ab0"),
    15041: ("wavy", "short", "#2a2230"),   # Caspian
    15042: ("curly", "short", "#b08a52"),  # Tobias
    15043: ("part", "long", "#1d1a22"),    # Cassia
    15044: ("bob", "bob", "#a8402a"),      # Tamsin
    15045: ("shaggy", "pony", "#2a2018"),  # Rook
    15046: ("part", "bun", "#2a1420"),     # Isolde
    15047: ("slick", "bun", "#c8ccd4"),    # Graves
    15048: ("shaggy", "short", "#c0602a"), # Pip
    15049: ("wavy", "braid", "#8a8a90"),   # Marisol
}

# --- outfits -------------------------------------------------------------------------------

X0, X1 = 360 - SHOULDER - 14, 360 + SHOULDER + 14


def sleeves(c, to=1100):
    out = ""
    for side in (-1, 1):
        xs = 360 + side * (SHOULDER + 6)
        xh = 360 + side * (SHOULDER + 34)
        y = to
        f = (y - 560) / 550
        xe_out = xs + side * 16 + (xh + side * 18 - xs - side * 16) * f + side * 10
        xe_in = xs - side * 44 + (xh - side * 44 - xs + side * 44) * f - side * 6
        out += path(f"M{xs - side * 60},430 Q{xs + side * 14},446 {xs + side * 26},560 "
                    f"L{xe_out},{y} L{xe_in},{y} L{xs - side * 52},600 Z", c, LW)
        out += line(xe_out, y, xe_in, y, shade(c), 10)
    return out


def torso(c, bottom=1580, neck=404):
    return path(f"M318,{neck} Q{X0},{neck} {X0 - 6},500 L{X0 + 30},900 Q{X0 - 12},1100 {X0 + 16},{bottom} "
                f"L{X1 - 16},{bottom} Q{X1 + 12},1100 {X1 - 30},900 L{X1 + 6},500 Q{X1},{neck} 402,{neck} Z",
                c, LW)


def buttons(x, y0, y1, n, c=LAMP):
    return "".join(circle(x, y0 + (y1 - y0) * i / max(1, n - 1), 10, c, 3) for i in range(n))


def outfit(kind, c, trim=LAMP, second=None):
    out = ""
    if kind == "coat":
        out += sleeves(c)
        out += torso(c)
        out += path("M318,404 L360,620 L402,404 Z", second or PAPER, LW)  # shirt at the collar
        out += path("M318,404 L296,500 L352,700 L360,620 Z", shade(c), LW)  # lapels
        out += path("M402,404 L424,500 L368,700 L360,620 Z", shade(c), LW)
        out += line(360, 700, 360, 1580, shade(c), 6)
        out += buttons(384, 760, 1120, 5, trim)
        out += rect(X0 + 40, 1000, 90, 20, shade(c), 3, 6)  # pocket flaps
        out += rect(X1 - 130, 1000, 90, 20, shade(c), 3, 6)
    elif kind == "waistcoat":
        out += sleeves(PAPER)
        out += torso(PAPER, bottom=1000)
        out += path(f"M300,470 L360,640 L420,470 L{X1 - 24},520 L{X1 - 40},980 L{X0 + 40},980 "
                    f"L{X0 + 24},520 Z", c, LW)
        out += buttons(360, 700, 940, 4, trim)
        out += path(f"M{X0 + 36},980 L{X1 - 36},980 L{X1 - 20},1580 L376,1580 L360,1200 L344,1580 "
                    f"L{X0 + 20},1580 Z", second or "#3a3f4f", LW)
        out += path("M330,410 L360,470 L390,410", "none", 0, f'stroke="{INK}" stroke-width="5"')
    elif kind == "jacket":
        out += sleeves(c)
        out += path(f"M{X0 + 36},980 L{X1 - 36},980 L{X1 - 20},1580 L376,1580 L360,1200 L344,1580 "
                    f"L{X0 + 20},1580 Z", second or "#3a3f4f", LW)
        out += torso(c, bottom=1040)
        out += path("M318,404 L360,540 L402,404 Z", PAPER, LW)
        out += line(360, 560, 360, 1040, shade(c), 6)
        out += buttons(340, 620, 980, 4, trim)
        out += rect(X0 + 30, 900, 110, 26, shade(c), 3, 6)
    elif kind == "dress":
        out += sleeves(c, to=760)
        skirt = (f"M{X0 + 34},880 L{X1 - 34},880 L{X1 + 90},1580 L{X0 - 90},1580 Z")
        out += path(skirt, c, LW)
        out += torso(c, bottom=900)
        out += path("M318,404 Q360,490 402,404", PAPER, LW)
        out += rect(X0 + 30, 870, X1 - X0 - 60, 34, trim, LW, 8)
        for i in range(5):
            x = X0 - 60 + i * (X1 - X0 + 120) / 4
            out += line(360 + (x - 360) * 0.4, 960, x, 1560, shade(c), 5)
    elif kind == "gown":
        skirt = (f"M{X0 + 30},880 L{X1 - 30},880 L{X1 + 130},1580 L{X0 - 130},1580 Z")
        out += path(skirt, c, LW)
        out += path(f"M{X0 + 14},500 Q360,560 {X1 - 14},500 L{X1 - 30},900 L{X0 + 30},900 Z", c, LW)
        out += path(f"M{X0 + 14},500 Q360,560 {X1 - 14},500", "none", 0,
                    f'stroke="{trim}" stroke-width="10"')
        out += rect(X0 + 26, 872, X1 - X0 - 52, 30, trim, LW, 8)
        for i in range(7):  # folds of the skirt
            x = X0 - 100 + i * (X1 - X0 + 200) / 6
            out += line(360 + (x - 360) * 0.3, 930, x, 1560, shade(c), 5)
    else:
        raise ValueError(kind)
    return out


def skirt_half(y):
    """Half the width of a gown's skirt at height y, less a margin."""
    return (X1 - X0) / 2 - 40 + (y - 880) / 700 * 130


def hem_lamps(c):
    out = ""
    for i in range(7):
        y = 1470 - (i % 2) * 30
        x = 360 + (i - 3) / 3 * (skirt_half(y) - 20)
        out += poly([(x - 12, y), (x + 12, y), (x + 16, y - 34), (x - 16, y - 34)], c, 3)
        out += circle(x, y - 17, 5, LAMP, 0)
    return out


def mirrors(c):
    out = ""
    for i in range(40):
        y = 960 + (i * 131) % 580
        x = 360 + ((i * 73) % 200 - 100) / 100 * skirt_half(y)
        out += poly([(x, y - 12), (x + 9, y), (x, y + 12), (x - 9, y)], c, 2)
    return out


OUTFITS = {
    55003: lambda: outfit("waistcoat", "#5a5f73"),
    55004: lambda: outfit("coat", "#6f7486"),
    55005: lambda: outfit("dress", "#4d6b4a"),
    55006: lambda: outfit("coat", "#3a3f4f", trim=PAPER),
    55007: lambda: outfit("jacket", "#2f4a66"),
    55008: lambda: outfit("gown", "#c27a8c", trim=PAPER),
    55009: lambda: outfit("gown", "#2b2d52", trim="#c8ccd4") + hem_lamps("#c8ccd4"),
    55010: lambda: outfit("gown", "#8a2236", trim=LAMP),
    55011: lambda: outfit("gown", "#d9a441", trim=PAPER) + mirrors(PAPER),
    55021: lambda: outfit("coat", "#6f7486") + path("M300,450 Q360,520 420,450 L430,490 Q360,560 290,490 Z", INK, LW),
    55022: lambda: outfit("waistcoat", "#7a5a3c", second="#4a3a2c"),
    55023: lambda: outfit("coat", "#6f7486", second=ROSE),
    55024: lambda: outfit("dress", "#6b2f4a", trim=PAPER),
    55025: lambda: outfit("jacket", "#2f4a66", trim=MIST, second="#263845"),
    55026: lambda: outfit("gown", "#6b2f4a", trim=LAMP),
    55027: lambda: outfit("coat", "#262437", trim=LAMP, second="#3a3f4f")
    + path("M300,700 Q360,780 420,700", "none", 0, f'stroke="{LAMP}" stroke-width="6"'),
    55028: lambda: outfit("jacket", "#7a5a3c", trim=PAPER, second="#4a3a2c")
    + rect(400, 760, 50, 50, "#5a4a3a", 3, 4),
    55029: lambda: outfit("coat", "#4d6b4a", trim=LAMP),
}

# --- accessories ---------------------------------------------------------------------------


def cloak():
    return svg(W, H, path("M250,420 Q100,460 60,800 L20,1580 L700,1580 L660,800 Q620,460 470,420 Z",
                          "#263845", LW) +
               path("M250,420 Q360,470 470,420", "none", 0, f'stroke="{MIST}" stroke-width="8"'))


def mask():
    m = path("M262,176 Q300,150 350,176 Q360,184 370,176 Q420,150 458,176 Q470,210 440,232 "
             "Q400,240 370,214 Q360,206 350,214 Q320,240 280,232 Q250,210 262,176 Z",
             "#c8ccd4", LW, 'fill-rule="evenodd"')
    holes = ellipse(324, 194, 24, 14, "#000000", 3, 'fill-opacity="0"')
    holes += ellipse(396, 194, 24, 14, "#000000", 3, 'fill-opacity="0"')
    gems = circle(360, 170, 9, ROSE, 3) + path("M262,176 Q230,140 236,110", "none", 0,
                                               f'stroke="{ROSE}" stroke-width="6"')
    return svg(W, H, f'<g>{m}{holes}{gems}</g>')


def spectacles():
    g = (circle(324, 194, 30, "#d8e4f0", 5, 'fill-opacity="0.25"') +
         circle(396, 194, 30, "#d8e4f0", 5, 'fill-opacity="0.25"') +
         path("M354,190 Q360,182 366,190", "none", 0, f'stroke="{INK}" stroke-width="5"') +
         line(294, 190, 252, 182, INK, 5) + line(426, 190, 468, 182, INK, 5))
    return svg(W, H, g)


def main():
    for i, (tone, fr) in BODIES.items():
        write(OUT, f"{i}.svg", body(tone, fr))
    for i, args in FACES.items():
        write(OUT, f"{i}.svg", face(*args))
    for i, (fs, bs, c) in HAIR.items():
        write(OUT, f"{i}.svg", front_hair(fs, c))
        write(OUT, f"{i + 10000}.svg", back_hair(bs, c))
    for i, f in OUTFITS.items():
        write(OUT, f"{i}.svg", svg(W, H, f()))
    write(OUT, "56001.svg", cloak())
    write(OUT, "57000.svg", svg(W, H, ""))
    write(OUT, "57001.svg", mask())
    write(OUT, "57002.svg", spectacles())


if __name__ == "__main__":
    main()
