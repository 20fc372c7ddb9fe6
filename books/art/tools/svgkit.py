"""Small helpers shared by the art scripts: the palette of books/art/STYLE.md and SVG pieces."""

import math
import os
import random

INK = "#1d1b33"
NIGHT = "#2b2d52"
DUSK = "#4a4a7a"
MIST = "#8fa3b8"
PAPER = "#efe6d2"
LAMP = "#f2b84b"
EMBER = "#d9713c"
ROSE = "#b8475f"

SKIN = {
    "porcelain": "#f3d6c4",
    "peach": "#e8b896",
    "olive": "#c9956b",
    "umber": "#8d5a3b",
    "ebony": "#5c3a28",
}


def _rgb(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def mix(a, b, t):
    """a blended towards b by t (0..1)."""
    x, y = _rgb(a), _rgb(b)
    return "#" + "".join("%02x" % round(x[i] + (y[i] - x[i]) * t) for i in range(3))


def shade(c):
    return mix(c, INK, 0.25)


def light(c):
    return mix(c, PAPER, 0.35)


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def glow_def(gid, colour=LAMP, alpha=0.8):
    return (f'<radialGradient id="{gid}"><stop offset="0" stop-color="{colour}" '
            f'stop-opacity="{alpha}"/><stop offset="1" stop-color="{colour}" stop-opacity="0"/>'
            f'</radialGradient>')


def fog_def(gid, colour=MIST, alpha=0.4):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{colour}" stop-opacity="0"/>'
            f'<stop offset="0.5" stop-color="{colour}" stop-opacity="{alpha}"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></linearGradient>')


def st(fill, w=4, stroke=INK, extra=""):
    s = f'fill="{fill}"'
    if w:
        s += f' stroke="{stroke}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (" " + extra if extra else "")


def rect(x, y, w, h, fill, lw=4, r=0, extra=""):
    rr = f' rx="{r}"' if r else ""
    return f'<rect x="{x:.0f}" y="{y:.0f}" width="{w:.0f}" height="{h:.0f}"{rr} {st(fill, lw, extra=extra)}/>'


def circle(x, y, r, fill, lw=4, extra=""):
    return f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" {st(fill, lw, extra=extra)}/>'


def ellipse(x, y, rx, ry, fill, lw=4, extra=""):
    return f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" {st(fill, lw, extra=extra)}/>'


def path(d, fill, lw=4, extra=""):
    return f'<path d="{d}" {st(fill, lw, extra=extra)}/>'


def poly(pts, fill, lw=4, extra=""):
    p = " ".join(f"{x:.0f},{y:.0f}" for x, y in pts)
    return f'<polygon points="{p}" {st(fill, lw, extra=extra)}/>'


def line(x1, y1, x2, y2, colour=INK, w=4, extra=""):
    return (f'<line x1="{x1:.0f}" y1="{y1:.0f}" x2="{x2:.0f}" y2="{y2:.0f}" stroke="{colour}" '
            f'stroke-width="{w}" stroke-linecap="round" {extra}/>')


def glow(x, y, r, gid="g"):
    return f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="url(#{gid})"/>'


def arched_window(x, y, w, h, lit=True, lw=4):
    """An arched window with its top at y."""
    fill = LAMP if lit else NIGHT
    r = w / 2
    d = f"M{x:.0f},{y + h:.0f} V{y + r:.0f} A{r:.0f},{r:.0f} 0 0 1 {x + w:.0f},{y + r:.0f} V{y + h:.0f} Z"
    out = path(d, fill, lw)
    if lit:
        out += line(x + w / 2, y + r * 0.4, x + w / 2, y + h, EMBER, max(2, lw - 1))
    return out


def lamp_post(x, base, h=360, gid="g", lw=4, scale=1.0):
    s = scale
    top = base - h * s
    out = glow(x, top - 20 * s, 140 * s, gid)
    out += rect(x - 7 * s, top, 14 * s, h * s, "#3a3f4f", lw)
    out += rect(x - 26 * s, base - 14 * s, 52 * s, 18 * s, "#3a3f4f", lw, 4)
    out += poly([(x - 22 * s, top), (x + 22 * s, top), (x + 30 * s, top - 50 * s),
                 (x - 30 * s, top - 50 * s)], LAMP, lw)
    out += poly([(x - 34 * s, top - 50 * s), (x + 34 * s, top - 50 * s), (x, top - 80 * s)],
                "#3a3f4f", lw)
    out += ellipse(x, top - 24 * s, 8 * s, 14 * s, EMBER, 0)
    return out


def stars(w, h, n, seed, colour=PAPER):
    rnd = random.Random(seed)
    return "".join(
        f'<circle cx="{rnd.uniform(0, w):.0f}" cy="{rnd.uniform(0, h):.0f}" '
        f'r="{rnd.choice([2, 2, 3, 4])}" fill="{colour}" opacity="{rnd.uniform(0.4, 0.9):.2f}"/>'
        for _ in range(n))


def skyline(x0, x1, base, hmin, hmax, seed, fill, lw=4, windows=True, wfill=LAMP):
    """A row of steep-roofed houses and towers between x0 and x1, standing on base."""
    rnd = random.Random(seed)
    out = []
    x = x0
    while x < x1:
        w = rnd.uniform(90, 190)
        h = rnd.uniform(hmin, hmax)
        top = base - h
        roof = rnd.uniform(40, 120)
        pts = [(x, base), (x, top), (x + w / 2, top - roof), (x + w, top), (x + w, base)]
        if rnd.random() < 0.18:  # a tower with a spire
            pts = [(x, base), (x, top - 60), (x + w / 2, top - 60 - roof * 2.2), (x + w, top - 60),
                   (x + w, base)]
        out.append(poly(pts, fill, lw))
        if windows:
            for row in range(int(h // 90)):
                for col in range(int(w // 60)):
                    if rnd.random() < 0.45:
                        wx = x + 20 + col * 60
                        wy = top + 30 + row * 90
                        if wy + 50 < base:
                            out.append(arched_window(wx, wy, 26, 44, True, 2))
        x += w + rnd.uniform(-10, 20)
    return "".join(out)


def rays(cx, cy, r0, r1, n, colour=LAMP, alpha=0.35):
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        b = a + math.pi / n * 0.6
        pts = [(cx + r0 * math.cos(a), cy + r0 * math.sin(a)),
               (cx + r1 * math.cos(a), cy + r1 * math.sin(a)),
               (cx + r1 * math.cos(b), cy + r1 * math.sin(b)),
               (cx + r0 * math.cos(b), cy + r0 * math.sin(b))]
        out.append(poly(pts, colour, 0, f'opacity="{alpha}"'))
    return "".join(out)


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)
