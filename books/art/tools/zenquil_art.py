#!/usr/bin/env python3
"""Writes Zenquil's SVGs into books/art/zenquil (one <id>.svg per image).

Run again after a change instead of editing the output by hand:
    python3 books/art/tools/zenquil_art.py
Shapes follow books/art/STYLE.md: ink outlines, one shadow and one highlight per colour,
radial glows only around lights.
"""
import math
import os
import random

OUT = os.path.join(os.path.dirname(__file__), "..", "zenquil")

# Shared palette.
INK, NIGHT, DUSK, MIST, PAPER = "#1d1b33", "#2b2d52", "#4a4a7a", "#8fa3b8", "#efe6d2"
LAMP, EMBER, ROSE = "#f2b84b", "#d9713c", "#b8475f"
# Zenquil accents: orbit teal, leaf jade, copper, station steel, violet.
TEAL, JADE, COPPER, STEEL, VIOLET = "#2f6f73", "#5f9e6e", "#b8734a", "#5d6b82", "#6d5a9e"
SKIN = {"porcelain": "#f3d6c4", "peach": "#e8b896", "olive": "#c9956b", "umber": "#8d5a3b",
        "ebony": "#5c3a28"}


def mix(a, b, t):
    a = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b))


def shade(c):
    return mix(c, INK, 0.25)


def light(c):
    return mix(c, PAPER, 0.35)


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}" stroke-linejoin="round" stroke-linecap="round">{d}{body}</svg>\n')


def write(name, text):
    with open(os.path.join(OUT, f"{name}.svg"), "w") as f:
        f.write(text)


GLOW = ('<radialGradient id="glow"><stop offset="0" stop-color="#f2b84b" stop-opacity=".75"/>'
        '<stop offset="1" stop-color="#f2b84b" stop-opacity="0"/></radialGradient>'
        '<radialGradient id="cold"><stop offset="0" stop-color="#8fe0e0" stop-opacity=".6"/>'
        '<stop offset="1" stop-color="#8fe0e0" stop-opacity="0"/></radialGradient>'
        '<linearGradient id="fog" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#8fa3b8" '
        'stop-opacity="0"/><stop offset="1" stop-color="#8fa3b8" stop-opacity=".4"/></linearGradient>')


def _st(sw, extra):
    """Stroke attributes: ink unless `extra` names its own stroke colour."""
    own = ' stroke="' in extra
    return ("" if own else f' stroke="{INK}"') + f' stroke-width="{sw}"' + extra


def R(x, y, w, h, fill, sw=4, rx=0, extra=""):
    return (f'<rect x="{x:.0f}" y="{y:.0f}" width="{w:.0f}" height="{h:.0f}" rx="{rx}" '
            f'fill="{fill}"{_st(sw, extra)}/>')


def C(x, y, r, fill, sw=4, extra=""):
    return f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="{fill}"{_st(sw, extra)}/>'


def E(x, y, rx, ry, fill, sw=4, extra=""):
    return (f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" fill="{fill}" '
            f'{_st(sw, extra)}/>')


def P(d, fill, sw=4, extra=""):
    return f'<path d="{d}" fill="{fill}"{_st(sw, extra)}/>'


def glow(x, y, r, grad="glow"):
    return f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="url(#{grad})"/>'


def stars(rng, w, h, n):
    out = []
    for _ in range(n):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        out.append(f"M{x:.0f} {y:.0f}h.1")
    return f'<path d="{"".join(out)}" stroke="{PAPER}" stroke-width="5" opacity=".8"/>'


def earth(x, y, r):
    """The earth: ocean, one continent, a cloud band, and its night side as a flat crescent."""
    cid = f"earth{x:.0f}_{y:.0f}_{r:.0f}"
    land = (f'<path d="M{x - r * .6:.0f} {y - r * .3:.0f}q{r * .3:.0f} {-r * .4:.0f} {r * .6:.0f} {-r * .1:.0f}'
            f't{r * .4:.0f} {r * .3:.0f}t{-r * .2:.0f} {r * .4:.0f}t{-r * .5:.0f} {-r * .1:.0f}z" fill="{JADE}" '
            f'stroke="{INK}" stroke-width="4"/>')
    night = f'<circle cx="{x + r * .45:.0f}" cy="{y + r * .35:.0f}" r="{r:.0f}" fill="{INK}" opacity=".35"/>'
    return (glow(x, y, r * 1.25, "cold") + f'<clipPath id="{cid}"><circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}"/></clipPath>'
            + f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="#3d7fb0"/>'
            + f'<g clip-path="url(#{cid})">{land}'
            + f'<path d="M{x - r * .9:.0f} {y + r * .35:.0f}q{r * .9:.0f} {-r * .25:.0f} {r * 1.8:.0f} 0" '
            f'fill="none" stroke="{PAPER}" stroke-width="{max(8, r / 18):.0f}" opacity=".7"/>{night}</g>'
            + C(x, y, r, "none", 5))


def arch_window(x, y, w, h, inner):
    """An arched window at x,y (top-left) showing `inner` clipped to its opening."""
    d = f"M{x} {y + h}V{y + w / 2}a{w / 2} {w / 2} 0 0 1 {w} 0V{y + h}z"
    cid = f"w{x:.0f}_{y:.0f}"
    return (f'<clipPath id="{cid}"><path d="{d}"/></clipPath>'
            f'<g clip-path="url(#{cid})"><rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{NIGHT}"/>{inner}</g>'
            + P(d, "none", 10) + P(d, "none", 3, f' stroke="{STEEL}"'))


def floor(y, w, h, fill):
    return R(-10, y, w + 20, h + 10, fill, 4) + R(-10, y, w + 20, 26, light(fill), 4)


def lantern(x, y, s=1.0, col=LAMP):
    return (glow(x, y, 90 * s) + f'<path d="M{x} {y - 70 * s:.0f}V{y - 40 * s:.0f}" stroke="{INK}" stroke-width="4"/>'
            + E(x, y, 26 * s, 34 * s, col) + E(x, y, 12 * s, 18 * s, light(col), 0))


def stall(x, y, w, h, roof, body):
    return (R(x, y, w, h, body) + R(x + 20, y + 30, w - 40, h * .4, shade(body), 4, 8)
            + P(f"M{x - 30} {y}L{x + w / 2} {y - h * .45}L{x + w + 30} {y}z", roof)
            + P(f"M{x - 30} {y}L{x + w / 2} {y - h * .45}L{x + w / 2} {y}z", shade(roof), 0)
            + R(x + w * .1, y + h * .55, w * .8, 24, COPPER, 4, 6))


def plant(x, y, s, col=JADE):
    out = [f'<path d="M{x} {y}V{y - 90 * s:.0f}" stroke="{INK}" stroke-width="5"/>']
    for i, a in enumerate((-60, -20, 20, 60, 0)):
        r = math.radians(a - 90)
        lx, ly = x + math.cos(r) * 60 * s, y - 80 * s + math.sin(r) * 60 * s
        out.append(f'<ellipse cx="{lx:.0f}" cy="{ly:.0f}" rx="{16 * s:.0f}" ry="{40 * s:.0f}" '
                   f'transform="rotate({a} {lx:.0f} {ly:.0f})" fill="{col if i % 2 else light(col)}" '
                   f'stroke="{INK}" stroke-width="4"/>')
    return "".join(out)


def pipe(x, w, col=STEEL, y0=0, y1=1920):
    return (R(x, y0, w, y1 - y0, col) + R(x + w * .15, y0, w * .2, y1 - y0, light(col), 0)
            + "".join(R(x - 10, y, w + 20, 30, shade(col), 4, 6) for y in range(y0 + 200, y1, 420)))


def screen(x, y, w, h, rng):
    lines = "".join(f'<path d="M{x + 30} {y + 40 + i * 36}h{rng.uniform(.3, .9) * (w - 60):.0f}" '
                    f'stroke="#8fe0e0" stroke-width="10" opacity=".8"/>' for i in range(int((h - 60) / 36)))
    return glow(x + w / 2, y + h / 2, max(w, h) * .7, "cold") + R(x, y, w, h, TEAL, 6, 14) + lines


def crate(x, y, s, col=COPPER):
    return R(x, y, 160 * s, 120 * s, col, 4, 6) + P(f"M{x} {y}L{x + 160 * s:.0f} {y + 120 * s:.0f}", "none", 4)


def tin(x, y, s, col=COPPER, lid=LAMP):
    return (R(x - 60 * s, y - 90 * s, 120 * s, 150 * s, col, 5, 12 * s)
            + R(x - 64 * s, y - 104 * s, 128 * s, 34 * s, lid, 5, 10 * s)
            + R(x - 40 * s, y - 40 * s, 80 * s, 60 * s, PAPER, 4, 6)
            + P(f"M{x - 20 * s:.0f} {y - 10 * s:.0f}q{20 * s:.0f} {-30 * s:.0f} {40 * s:.0f} 0q{-20 * s:.0f} {30 * s:.0f} {-40 * s:.0f} 0z", JADE, 3))


def teapot(x, y, s, col=COPPER, eye=True):
    out = (P(f"M{x + 70 * s:.0f} {y - 10 * s:.0f}q{60 * s:.0f} {-10 * s:.0f} {70 * s:.0f} {-70 * s:.0f}", "none", 14 * s)
           + P(f"M{x + 70 * s:.0f} {y - 10 * s:.0f}q{60 * s:.0f} {-10 * s:.0f} {70 * s:.0f} {-70 * s:.0f}", "none", 6 * s, f' stroke="{col}"')
           + P(f"M{x - 70 * s:.0f} {y - 40 * s:.0f}a{34 * s:.0f} {34 * s:.0f} 0 1 0 0 {60 * s:.0f}", "none", 10 * s)
           + E(x, y, 80 * s, 64 * s, col, 5)
           + E(x - 25 * s, y - 25 * s, 30 * s, 16 * s, light(col), 0)
           + E(x, y - 62 * s, 46 * s, 14 * s, shade(col), 5) + C(x, y - 80 * s, 10 * s, LAMP, 4))
    if eye:
        out += glow(x + 20 * s, y, 40 * s, "cold") + C(x + 20 * s, y, 14 * s, "#8fe0e0", 4)
    return out


# ---------------------------------------------------------------- backgrounds
W, H = 2160, 1920


def bg_space(rng, extra=""):
    return R(-10, -10, W + 20, H + 20, NIGHT, 0) + stars(rng, W, H, 160) + extra


def backgrounds():
    rng = random.Random(9)
    sky = lambda: f'<rect width="{W}" height="{H}" fill="{NIGHT}"/>' + stars(rng, W, H, 140)

    # 60001 arrivals dock: a glass cathedral, earth above, a freighter in the middle.
    b = sky() + earth(1080, 330, 260)
    for x in range(0, W, 360):
        b += P(f"M{x} 1920V700a180 180 0 0 1 360 0V1920", "none", 10, f' stroke="{STEEL}"')
    b += (E(1080, 900, 380, 120, STEEL, 6) + E(1000, 870, 160, 40, light(STEEL), 0) + R(1380, 860, 120, 80, LAMP, 5, 20)
          + glow(1440, 900, 160) + floor(1300, W, 620, DUSK) + R(700, 1300, 760, 40, COPPER, 4, 8))
    for x in (300, 1860):
        b += lantern(x, 1150)
    b += '<rect y="1500" width="2160" height="420" fill="url(#fog)"/>'
    write(60001, svg(W, H, b, GLOW))

    # 60002 the Concourse: stalls along a floor that curves up out of sight.
    b = R(-10, -10, W + 20, H + 20, DUSK, 0) + P(f"M0 600Q1080 -200 2160 600V0H0z", NIGHT, 6)
    b += P("M0 600Q1080 -200 2160 600", "none", 16, f' stroke="{STEEL}"')
    b += floor(1400, W, 520, STEEL)
    cols = [ROSE, TEAL, VIOLET, JADE, EMBER, TEAL]
    for i, x in enumerate(range(80, 2100, 350)):
        b += stall(x, 1020, 260, 380, cols[i % len(cols)], PAPER if i % 2 else light(COPPER))
        b += lantern(x + 130, 860, .8)
    b += R(760, 240, 640, 120, ROSE, 6, 10) + R(790, 270, 580, 60, light(ROSE), 0, 6)
    b += '<rect y="1500" width="2160" height="420" fill="url(#fog)"/>'
    write(60002, svg(W, H, b, GLOW))

    # 60003 auction hall: a dome of stars over one glass case.
    b = sky() + P("M0 1100Q1080 -300 2160 1100V1920H0z", "none", 10, f' stroke="{STEEL}"')
    for x in range(180, 2100, 300):
        b += P(f"M{x} 1920V1100", "none", 10, f' stroke="{STEEL}"')
    b += floor(1250, W, 700, VIOLET)
    for x in range(60, 2160, 140):
        b += E(x, 1600 + (x % 280) / 2, 50, 70, shade(DUSK), 4)
    b += glow(1080, 1050, 360) + R(960, 1080, 240, 220, COPPER, 6, 10) + R(930, 820, 300, 270, "#8fe0e0", 6, 10, ' fill-opacity=".35"')
    b += tin(1080, 1010, .9)
    write(60003, svg(W, H, b, GLOW))

    # 60004 cabin 9-Tea-4: round room, porthole with the earth, a bed.
    b = R(-10, -10, W + 20, H + 20, light(STEEL), 0) + R(-10, -10, W + 20, 200, STEEL, 4)
    b += C(1080, 760, 380, NIGHT, 10) + f'<clipPath id="port"><circle cx="1080" cy="760" r="380"/></clipPath>'
    b += f'<g clip-path="url(#port)">{stars(rng, W, H, 60)}{earth(1200, 900, 300)}</g>' + C(1080, 760, 410, "none", 30)
    b += C(1080, 760, 410, "none", 14, f' stroke="{COPPER}"')
    b += floor(1450, W, 470, DUSK) + R(200, 1250, 640, 260, PAPER, 5, 40) + R(200, 1250, 200, 120, light(ROSE), 5, 30)
    b += R(1500, 1150, 380, 360, COPPER, 5, 10) + R(1540, 1190, 300, 120, shade(COPPER), 4, 6) + lantern(1690, 1050, .7)
    write(60004, svg(W, H, b, GLOW))

    # 60005 vault corridor: frosted ribs running away into the dark.
    b = R(-10, -10, W + 20, H + 20, NIGHT, 0)
    for i in range(7):
        t = i / 7
        m = 120 + i * 120
        b += R(m, m * .7, W - 2 * m, H - 1.4 * m * .7, mix(STEEL, NIGHT, t), 6, 40)
    b += R(840, 700, 480, 560, "#8fe0e0", 6, 20, ' fill-opacity=".3"') + glow(1080, 980, 420, "cold")
    for x in range(80, 2160, 260):
        b += P(f"M{x} 0q40 120 0 240t0 240", "none", 8, f' stroke="{PAPER}" opacity=".5"')
    write(60005, svg(W, H, b, GLOW))

    # 60006 security office: a wall of screens.
    b = R(-10, -10, W + 20, H + 20, shade(STEEL), 0)
    for r in range(3):
        for c in range(6):
            b += screen(140 + c * 320, 200 + r * 300, 280, 240, rng)
    b += tin(1080, 560, .5, STEEL)
    b += floor(1200, W, 720, DUSK) + R(500, 1100, 1160, 180, COPPER, 6, 16) + R(540, 1130, 1080, 40, light(COPPER), 0, 8)
    write(60006, svg(W, H, b, GLOW))

    # 60007 hydroponic terraces: green steps falling away in mist.
    b = R(-10, -10, W + 20, H + 20, mix(TEAL, NIGHT, .4), 0)
    for i in range(6):
        y = 300 + i * 260
        b += R(-10, y, W + 20, 120, mix(JADE, NIGHT, .5 - i * .08), 4, 0)
        for x in range(40 + (i % 2) * 120, W, 240):
            b += plant(x, y + 10, .6 + i * .08)
    b += '<rect width="2160" height="1920" fill="url(#fog)" opacity=".7"/>'
    for x in (400, 1080, 1760):
        b += lantern(x, 220, .9, "#8fe0e0")
    write(60007, svg(W, H, b, GLOW))

    # 60008 the undercity market: crates, moss lanterns, an airlock bar.
    b = R(-10, -10, W + 20, H + 20, mix(DUSK, NIGHT, .5), 0) + pipe(100, 140, STEEL) + pipe(1900, 140, STEEL)
    b += floor(1450, W, 470, shade(COPPER))
    for i, x in enumerate(range(260, 1900, 300)):
        b += crate(x, 1330 - (i % 2) * 120, 1.2, COPPER if i % 2 else mix(COPPER, JADE, .4))
        b += lantern(x + 90, 700 + (i % 3) * 80, .8, JADE)
    b += C(1080, 520, 260, STEEL, 8) + C(1080, 520, 190, LAMP, 6) + glow(1080, 520, 380)
    write(60008, svg(W, H, b, GLOW))

    # 60009 dock 3: the ring's outer skin, earth filling half the sky, a freighter in its clamp.
    b = sky() + earth(1500, 1650, 900) + floor(1500, W, 420, STEEL)
    b += (P("M300 900q200 -160 700 -140l500 20q160 60 0 180l-500 40q-500 20 -700 -100z", light(STEEL), 6)
          + R(1200, 860, 200, 60, LAMP, 5, 20) + glow(1300, 890, 140) + R(700, 980, 80, 520, COPPER, 6, 6))
    b += R(0, 0, W, 1500, "none", 30, 0, f' stroke="{STEEL}"')
    write(60009, svg(W, H, b, GLOW))

    # 60010 the gala ballroom: glass roof, earth overhead, champagne lights, couples dancing.
    b = sky() + earth(1080, 200, 420)
    for x in range(0, W + 1, 270):
        b += P(f"M{x} 900L1080 -200", "none", 8, f' stroke="{STEEL}"')
    b += floor(1000, W, 920, VIOLET)
    for x in range(-400, W + 500, 240):
        b += P(f"M1080 1000L{x} 1920", "none", 3, f' stroke="{shade(VIOLET)}"')
    for x in (360, 1080, 1800):
        b += glow(x, 760, 200) + P(f"M{x} 560V700", "none", 4) + E(x, 720, 90, 30, LAMP, 5) + "".join(
            C(x + dx, 760, 14, light(LAMP), 3) for dx in (-60, -20, 20, 60))
    b += R(1640, 1010, 460, 120, PAPER, 5, 12) + "".join(
        P(f"M{x} 1000l-16 -50h32z", light(MIST), 4) for x in range(1690, 2080, 60))
    gowns = [ROSE, TEAL, LAMP, JADE, PAPER, COPPER]
    tones = list(SKIN.values())
    for row, (y, sc) in enumerate(((1180, .7), (1450, .9), (1760, 1.15))):
        for i, x in enumerate(range(180 + row * 90, W - 120, 520 - row * 40)):
            for k, dx in enumerate((-38, 38)):
                g = gowns[(i * 2 + k + row) % len(gowns)]
                t = tones[(i + k * 2 + row) % len(tones)]
                px = x + dx * sc
                b += P(f"M{px - 50 * sc:.0f} {y + 170 * sc:.0f}q{10 * sc:.0f} {-150 * sc:.0f} {50 * sc:.0f} {-200 * sc:.0f}"
                       f"q{40 * sc:.0f} {50 * sc:.0f} {50 * sc:.0f} {200 * sc:.0f}z", g, 5)
                b += C(px, y - 50 * sc, 26 * sc, t, 5)
    write(60010, svg(W, H, b, GLOW))

    # 60011 observation deck: one long window onto earth and the ring's shadow.
    b = sky() + earth(1080, 1500, 820)
    b += P("M0 1100q1080 -180 2160 0", "none", 30, f' stroke="{STEEL}"')
    b += floor(1600, W, 320, DUSK) + R(300, 1500, 1560, 60, COPPER, 5, 20)
    b += P("M200 1350q500 -80 900 0", "none", 40, f' stroke="{INK}" opacity=".3"')
    write(60011, svg(W, H, b, GLOW))

    # 60012 the pump house: pipes like trees, frost, a riveted door.
    b = R(-10, -10, W + 20, H + 20, mix(NIGHT, TEAL, .3), 0)
    for x in (80, 420, 1640, 1960):
        b += pipe(x, 160)
    b += R(860, 600, 440, 900, STEEL, 8, 30) + "".join(C(900 + (i % 2) * 360, 660 + (i // 2) * 120, 12, light(STEEL)) for i in range(14))
    b += R(1320, 900, 120, 80, TEAL, 5, 8) + glow(1080, 1000, 500, "cold") + floor(1500, W, 420, shade(STEEL))
    write(60012, svg(W, H, b, GLOW))

    # 60013 the tasting room: a white glass bubble, a black iron kettle.
    b = R(-10, -10, W + 20, H + 20, NIGHT, 0) + stars(rng, W, H, 80) + C(1080, 900, 760, PAPER, 8, ' fill-opacity=".85"')
    b += floor(1350, W, 570, PAPER) + R(640, 1150, 880, 220, light(STEEL), 6, 20)
    b += teapot(1080, 1050, 1.3, INK, False) + glow(1080, 1000, 300)
    for x in (760, 1400):
        b += R(x - 40, 1090, 80, 60, PAPER, 5, 10)
    write(60013, svg(W, H, b, GLOW))

    # 60014 Juno's cockpit: a curved windscreen, switches, the ring wheeling past.
    b = sky() + P("M-100 1200Q1080 400 2260 1200", "none", 60, f' stroke="{STEEL}"') + earth(1700, 500, 200)
    b += P("M0 1100Q1080 700 2160 1100V1920H0z", shade(COPPER), 6)
    for i in range(14):
        b += R(300 + i * 110, 1250, 70, 50, [LAMP, TEAL, ROSE][i % 3], 4, 10)
    b += R(900, 1400, 360, 260, TEAL, 6, 20) + glow(1080, 1500, 260, "cold")
    write(60014, svg(W, H, b, GLOW))

    # 60015 customs registry: the booth where new arrivals give their names.
    b = R(-10, -10, W + 20, H + 20, mix(STEEL, NIGHT, .3), 0) + arch_window(780, 200, 600, 760, earth(1080, 700, 200))
    b += R(640, 1000, 880, 500, COPPER, 6, 20) + screen(880, 1060, 400, 200, rng) + floor(1500, W, 420, DUSK)
    write(60015, svg(W, H, b, GLOW))

    # 60031 SAMOVAR's core: a round room of slow blue light.
    b = R(-10, -10, W + 20, H + 20, NIGHT, 0)
    for r in (800, 640, 480):
        b += C(1080, 960, r, "none", 12, f' stroke="{TEAL}"')
    for a in range(0, 360, 30):
        x, y = 1080 + math.cos(math.radians(a)) * 640, 960 + math.sin(math.radians(a)) * 640
        b += C(x, y, 46, STEEL, 5) + C(x, y, 20, "#8fe0e0", 3)
    b += glow(1080, 960, 520, "cold") + C(1080, 960, 200, TEAL, 8) + C(1080, 960, 90, "#8fe0e0", 6)
    write(60031, svg(W, H, b, GLOW))


# ---------------------------------------------------------------- items and choices
def rays(cx, cy, r):
    return "".join(f'<path d="M{cx} {cy}L{cx + math.cos(math.radians(a)) * r:.0f} {cy + math.sin(math.radians(a)) * r:.0f}" '
                   f'stroke="{LAMP}" stroke-width="22" opacity=".35"/>' for a in range(0, 360, 20))


def item(name, inner):
    body = rays(540, 540, 520) + C(540, 540, 400, PAPER, 5) + inner
    write(name, svg(1080, 1080, body, GLOW))


def card(name, inner, bg):
    cid = f"card{name}"
    body = (f'<clipPath id="{cid}"><rect x="20" y="20" width="680" height="680" rx="60"/></clipPath>'
            f'<g clip-path="url(#{cid})"><rect width="720" height="720" fill="{bg}"/>{inner}</g>'
            + R(20, 20, 680, 680, "none", 8, 60))
    write(name, svg(720, 720, body, GLOW))


def items():
    item(61001, tin(540, 620, 2.2) + P("M430 400l220 -40", "none", 8, f' stroke="{EMBER}"'))
    item(61002, R(300, 280, 480, 520, "#8fe0e0", 5, 30, ' fill-opacity=".5"')
         + "".join(f'<ellipse cx="540" cy="560" rx="{30 + i * 22}" ry="{40 + i * 28}" fill="none" '
                   f'stroke="{PAPER}" stroke-width="9"/>' for i in range(6)) + glow(540, 560, 260, "cold"))
    item(61004, tin(540, 620, 2.2, STEEL, VIOLET) + E(700, 380, 40, 80, VIOLET, 5))
    card(62001, R(0, 300, 720, 200, STEEL, 6) + R(160, 340, 400, 120, NIGHT, 6, 20)
         + "".join(R(180 + i * 80, 340, 20, 120, light(STEEL), 3) for i in range(5)), DUSK)
    card(62002, R(200, 120, 320, 520, shade(STEEL), 8, 10) + R(240, 180, 240, 300, "#8fe0e0", 6, 6, ' fill-opacity=".4"')
         + R(470, 500, 40, 60, LAMP, 4, 6), mix(NIGHT, TEAL, .3))
    card(62003, R(180, 140, 360, 560, COPPER, 8, 20) + C(460, 440, 26, LAMP, 5) + glow(360, 300, 260), VIOLET)
    card(62004, E(250, 420, 110, 70, JADE, 6) + E(470, 440, 110, 70, light(JADE), 6) + glow(360, 300, 200), mix(JADE, NIGHT, .5))
    card(62005, teapot(360, 430, 2.0, INK, False) + glow(360, 260, 220), light(STEEL))
    card(62006, stars(random.Random(4), 720, 720, 40) + C(360, 360, 130, "#8fe0e0", 6, ' fill-opacity=".6"')
         + "".join(f'<ellipse cx="{360 + math.cos(a) * 200:.0f}" cy="{360 + math.sin(a) * 200:.0f}" rx="20" ry="44" '
                   f'fill="{JADE}" stroke="{INK}" stroke-width="5" transform="rotate({math.degrees(a):.0f} '
                   f'{360 + math.cos(a) * 200:.0f} {360 + math.sin(a) * 200:.0f})"/>' for a in [i * .7 for i in range(9)]), NIGHT)


# ---------------------------------------------------------------- characters
# Face box: x 260-460, y 84-324; head centre (360, 204).
def body(name, skin, build=0):
    s, sh = skin, shade(skin)
    w = 250 + build * 30  # half shoulder span
    torso = (f"M{360 - w} 1580V620q0 -140 150 -170h{2 * w - 300}q150 30 150 170V1580z")
    arms = (P(f"M{360 - w} 640q-40 300 -10 700l60 0q-10 -300 40 -600z", s, 6)
            + P(f"M{360 + w} 640q40 300 10 700l-60 0q10 -300 -40 -600z", sh, 6))
    b = (arms + P(torso, s, 6) + P(f"M{360 + 40} 460h{w - 190}q150 30 150 170V1580H400z", sh, 0)
         + R(310, 300, 100, 180, s, 6, 30) + R(360, 300, 50, 170, sh, 0, 20)
         + E(250, 210, 24, 40, s, 6) + E(470, 210, 24, 40, sh, 6)
         + E(360, 204, 108, 128, s, 6) + P("M360 76a108 128 0 0 1 0 256", sh, 0, ' opacity=".4"')
         + E(330, 150, 40, 22, light(s), 0))
    write(name, svg(720, 1580, b))


def fringe(c, side, peak=40, inner=148):
    """Front hair: a cap over the forehead with side locks down to y `side`, whose inner edge
    stays above y 150 across the eyes (x 280-440) so the face is never covered."""
    return P(f"M244 {side}Q226 {peak + 40} 360 {peak}Q494 {peak + 40} 476 {side}H446"
             f"Q444 {inner} 360 {inner - 4}Q276 {inner} 274 {side}z", c, 6)


def hair_pair(front_id, col, style):
    c, sh, hi = col, shade(col), light(col)
    back, front = "", ""
    if style == "bob":
        back = P("M230 200q0 -170 130 -170t130 170v180q-130 40 -260 0z", sh, 6)
        front = fringe(c, 300)
    elif style == "long":
        back = P("M220 200q0 -180 140 -180t140 180l40 560q-180 60 -360 0z", sh, 6)
        front = fringe(c, 330, 36)
    elif style == "bun":
        back = C(360, 50, 70, sh, 6) + P("M240 200q0 -160 120 -160t120 160z", sh, 6)
        front = fringe(c, 200, 60, 140)
    elif style == "short":
        back = P("M245 190q0 -150 115 -150t115 150z", sh, 6)
        front = fringe(c, 190, 50, 136) + P("M290 80l20 -46l20 40l24 -44l20 42l26 -40l16 48z", c, 6)
    elif style == "curls":
        back = "".join(C(360 + math.cos(math.radians(a)) * 130, 190 + math.sin(math.radians(a)) * 140, 56, sh, 6)
                       for a in range(150, 400, 30))
        front = fringe(c, 230, 40, 140) + "".join(C(280 + i * 40, 80 + (i % 2) * 16, 40, c, 6) for i in range(5))
    elif style == "ponytail":
        back = P("M440 120q150 40 110 420q-40 60 -70 0q20 -300 -60 -360z", sh, 6) + P("M240 200q0 -160 120 -160t120 160z", sh, 6)
        front = fringe(c, 220, 44, 140)
    elif style == "swept":
        back = P("M238 210q0 -170 122 -170t122 170v60h-244z", sh, 6)
        front = fringe(c, 230, 40, 146) + P("M270 140q60 -90 200 -40q-80 -10 -200 40z", hi, 5)
    elif style == "braid":
        back = (P("M240 200q0 -160 120 -160t120 160z", sh, 6)
                + "".join(E(470, 330 + i * 70, 34, 40, sh if i % 2 else c, 6) for i in range(6)))
        front = fringe(c, 250, 44, 142)
    elif style == "buzz":
        back = P("M250 170q0 -130 110 -130t110 130z", sh, 6)
        front = fringe(c, 160, 60, 130)
    elif style == "locs":
        back = "".join(R(236 + i * 36, 120, 30, 460 - abs(i - 3.5) * 30, sh, 5, 15) for i in range(8))
        front = fringe(c, 260, 44, 140) + "".join(R(282 + i * 34, 96, 24, 50, c, 5, 12) for i in range(5))
    elif style == "silver":
        back = P("M225 200q0 -175 135 -175t135 175l10 260q-145 50 -290 0z", sh, 6)
        front = fringe(c, 320, 36, 146)
    else:  # "wave"
        back = P("M230 200q0 -170 130 -170t130 170l20 320q-150 60 -300 0z", sh, 6)
        front = fringe(c, 310, 40, 144) + P("M280 120q40 -50 80 0t80 0", "none", 6)
    shine = P("M300 80q40 -26 90 -18", "none", 10, f' stroke="{hi}"')
    write(front_id, svg(720, 1580, front + shine))
    write(front_id + 10000, svg(720, 1580, back))


def outfit(name, col, style):
    c, sh, hi = col, shade(col), light(col)
    base = P("M110 1580V640q0 -150 160 -180l90 80l90 -80q160 30 160 180V1580z", c, 6)
    base += P("M360 540l90 -80q160 30 160 180V1580H360z", sh, 0, ' opacity=".6"')
    extra = ""
    if style == "whites":
        extra = P("M300 480l60 120l60 -120", PAPER, 6) + "".join(C(360, 720 + i * 150, 14, LAMP, 4) for i in range(5))
    elif style == "jacket":
        extra = P("M270 460l90 320l90 -320", hi, 6) + R(200, 1000, 320, 40, shade(c), 5, 10)
    elif style == "uniform":
        extra = (R(110, 860, 500, 60, INK, 0) + R(420, 640, 110, 80, LAMP, 5, 10) + P("M270 460l90 140l90 -140", PAPER, 6)
                 + R(130, 600, 120, 40, LAMP, 4, 8) + R(470, 600, 120, 40, LAMP, 4, 8))
    elif style == "gown":
        extra = (P("M200 500q160 120 320 0", hi, 6) + "".join(C(200 + (i * 97) % 320, 700 + (i * 173) % 800, 8, PAPER, 0) for i in range(24)))
    elif style == "flight":
        extra = R(110, 940, 500, 70, shade(c), 5, 10) + R(170, 700, 130, 110, hi, 5, 10) + R(420, 700, 130, 110, hi, 5, 10)
        extra += P("M300 470l60 60l60 -60", ROSE, 6)
    elif style == "suit":
        extra = P("M270 460l90 300l90 -300", PAPER, 6) + P("M330 540l30 40l30 -40l-30 -20z", ROSE, 4) + P("M270 460l90 300l-180 -180z", shade(c), 6)
    elif style == "coat":
        extra = R(110, 1100, 500, 480, shade(c), 6, 0) + "".join(C(300, 720 + i * 140, 14, COPPER, 4) for i in range(5))
    elif style == "lab":
        extra = P("M270 460l90 320l90 -320", PAPER, 6) + R(430, 760, 120, 140, shade(c), 5, 10) + R(450, 740, 16, 80, TEAL, 3, 6)
    elif style == "wrap":
        extra = P("M110 700l500 500", "none", 30, f' stroke="{hi}"')
    elif style == "vest":
        extra = P("M200 480l160 600l160 -600", shade(c), 6) + R(230, 470, 260, 40, PAPER, 5, 10)
    else:  # "tux"
        extra = P("M270 460l90 400l90 -400", PAPER, 6) + P("M320 520l40 30l40 -30l-40 -20z", INK, 4)
    write(name, svg(720, 1580, base + extra))


def face(name, iris, brow, lip):
    def eyes(scale=1.0, lids=0):
        out = ""
        for nm, x in (("EyeL", 64), ("EyeR", 136)):
            out += (f'<g id="{nm}">' + E(x, 110, 22, 26 * scale, PAPER, 5) + C(x, 112, 12 * min(1, scale + .3), iris, 0)
                    + C(x, 112, 6, INK, 0) + C(x - 4, 106, 3, PAPER, 0)
                    + (P(f"M{x - 22} {110 - lids}h44", "none", 6) if lids else "") + "</g>")
        return out

    def brows(dy=0, tilt=0):
        return (f'<g id="BrowL">' + P(f"M44 {82 + dy + tilt}q20 -12 40 {-tilt * 2}", "none", 9, f' stroke="{brow}"') + "</g>"
                + f'<g id="BrowR">' + P(f"M116 {82 + dy - tilt}q20 {tilt * 2 - 12} 40 {tilt * 2}", "none", 9, f' stroke="{brow}"') + "</g>")

    def mouth(d, fill="none"):
        return f'<g id="Mouth">' + P(d, fill, 6, f' stroke="{INK}"') + "</g>"

    def blush(op):
        return (f'<g id="BlushL"><ellipse cx="44" cy="150" rx="20" ry="10" fill="{ROSE}" opacity="{op}"/></g>'
                f'<g id="BlushR"><ellipse cx="156" cy="150" rx="20" ry="10" fill="{ROSE}" opacity="{op}"/></g>')

    exprs = {
        "neutral": eyes() + brows() + mouth("M84 178q16 8 32 0") + blush(.25),
        "happy": eyes(.7) + brows(-4) + mouth("M76 172q24 26 48 0z", lip) + blush(.5),
        "angry": eyes(.9) + brows(4, -6) + mouth("M82 184q18 -10 36 0") + blush(.1),
        "surprised": eyes(1.2) + brows(-10) + mouth("M100 170a10 14 0 1 0 .1 0z", lip) + blush(.2),
        "sad": eyes(.9) + brows(0, 6) + mouth("M84 186q16 -12 32 0") + blush(.15),
        "flirt": eyes(.8, 4) + brows(-2, 2) + mouth("M80 176q22 16 44 -6", "none") + blush(.6),
        "shy": eyes(.8) + brows(2, 4) + mouth("M90 180q10 4 20 0") + blush(.8),
        "blinking": eyes(.1, 2) + brows() + mouth("M84 178q16 8 32 0") + blush(.25),
        "speaking": eyes() + brows(-2) + mouth("M86 170q14 20 28 0z", lip) + blush(.25),
    }
    hidden = ' display="none"'
    body = "".join(f'<g id="expr-{k}"{"" if k == "neutral" else hidden}>{v}</g>' for k, v in exprs.items())
    write(name, svg(200, 240, body))


# Who wears what: (face id, skin, build, iris, brow, lip)
FACES = [
    (35011, "peach", 0, TEAL, "#5a3a28", ROSE),       # the player's default
    (35012, "umber", 0, "#6b4a2a", INK, "#9a4050"),   # Juno, and a creator body
    (35013, "olive", 1, JADE, INK, "#a0505a"),        # Vael (he)
    (35014, "olive", 0, JADE, "#3a2a20", ROSE),       # Vael (she)
    (35003, "porcelain", 1, STEEL, "#8a8070", "#b06070"),  # Marlowe
    (35005, "porcelain", 0, VIOLET, "#b07040", ROSE),  # Oona
    (35006, "olive", 0, "#5a4030", "#d0d0d0", "#a05060"),  # Hesper
    (35001, "ebony", 1, "#4a3020", INK, "#8a3a48"),   # creator body
    (35004, "porcelain", 0, "#4a7ab0", "#c08050", ROSE),  # creator body
]

HAIR = [  # front id, colour, style
    (15007, "#3a2a3a", "bob"), (15008, "#2a2220", "short"), (15009, "#2a2220", "braid"),
    (15010, "#1d1b33", "locs"), (15011, "#c8c0b0", "swept"), (15012, "#d98a4a", "long"),
    (15013, "#d8d8d8", "bun"), (15014, "#6b3a2a", "curls"), (15015, "#e0c070", "ponytail"),
    (15016, "#1d1b33", "buzz"), (15017, VIOLET, "wave"), (15018, "#b8b8c8", "silver"),
]

OUTFITS = [  # id, colour, style
    (55043, TEAL, "jacket"), (55044, STEEL, "uniform"), (55045, STEEL, "uniform"),
    (55046, COPPER, "flight"), (55047, "#3a2a4a", "suit"), (55048, PAPER, "wrap"),
    (55049, JADE, "lab"), (55050, PAPER, "whites"), (55051, COPPER, "jacket"),
    (55052, INK, "tux"), (55053, ROSE, "coat"), (55054, VIOLET, "vest"),
    (55055, "#b8c0d0", "gown"), (55056, NIGHT, "gown"),
]


def characters():
    for fid, skin, build, iris, brow, lip in FACES:
        face(fid, iris, brow, lip)
        body(fid + 10000, SKIN[skin], build)
    for hid, col, style in HAIR:
        hair_pair(hid, col, style)
    for oid, col, style in OUTFITS:
        outfit(oid, col, style)
    # Front accessory 57001: Kettle, the teapot drone, riding on the left shoulder.
    write(57001, svg(720, 1580, glow(560, 470, 90, "cold") + teapot(540, 470, .9)))


# ---------------------------------------------------------------- puzzle rooms and covers
def obj(name, inner):
    write(name, svg(256, 256, inner, GLOW))


def puzzles():
    rng = random.Random(17)
    # Creepy room (64100): Hesper's abandoned lab, jars and notes; one find ends it.
    objs = [
        (64101, R(88, 48, 80, 30, COPPER, 5, 6) + R(78, 74, 100, 140, "#8fe0e0", 5, 20, ' fill-opacity=".5"') + E(128, 150, 30, 40, JADE, 4)),
        (64102, P("M60 200q60 -180 140 -150q-20 90 -140 150z", JADE, 6) + P("M60 200q60 -60 110 -120", "none", 5)),  # the leaf key
        (64103, C(128, 128, 50, INK, 6) + "".join(P(f"M128 128l{math.cos(a) * 100:.0f} {math.sin(a) * 90:.0f}", "none", 8) for a in [i * .8 for i in range(8)])),
        (64104, R(50, 70, 156, 120, PAPER, 6, 6) + "".join(P(f"M70 {100 + i * 24}h116", "none", 5) for i in range(4))),
        (64105, teapot(128, 150, .9, COPPER)),
        (64106, R(100, 40, 56, 170, PAPER, 6, 10) + E(128, 40, 30, 10, PAPER, 5) + glow(128, 30, 60)),
        (64107, E(128, 150, 90, 60, TEAL, 6) + E(128, 120, 60, 20, light(TEAL), 5)),
        (64108, R(60, 100, 136, 90, STEEL, 6, 10) + C(128, 145, 30, "#8fe0e0", 5)),
        (64109, P("M70 200l40 -150h36l40 150z", VIOLET, 6) + E(128, 60, 40, 14, shade(VIOLET), 5)),
    ]
    for oid, inner in objs:
        obj(oid, inner)
    b = R(-10, -10, W + 20, H + 20, mix(NIGHT, JADE, .2), 0) + pipe(60, 150) + pipe(1950, 150)
    b += R(300, 300, 1560, 80, COPPER, 5, 10) + R(300, 700, 1560, 80, COPPER, 5, 10) + floor(1500, W, 420, shade(COPPER))
    b += R(700, 1100, 760, 400, STEEL, 6, 14) + glow(1080, 900, 700, "cold")
    for x in range(340, 1860, 150):
        b += R(x, 200 + rng.randint(0, 40), 90, 100, "#8fe0e0", 4, 14, ' fill-opacity=".4"')
    spots = [(420, 560), (1250, 1000), (1700, 180), (900, 960), (1500, 560), (600, 1000), (1100, 560), (1800, 1330), (300, 1330)]
    for (oid, inner), (x, y) in zip(objs, spots):
        b += f'<g transform="translate({x - 128} {y - 128})">{inner}</g>'
    write(64100, svg(W, H, b, GLOW))

    # Underground room (64200): the flooded pump tunnels under sector nine.
    uobjs = [
        (64201, C(128, 128, 70, STEEL, 6) + C(128, 128, 30, INK, 5)),
        (64202, R(60, 60, 136, 136, COPPER, 6, 10) + P("M60 60l136 136", "none", 5)),
        (64203, E(128, 150, 70, 50, JADE, 6) + plant(128, 200, .6)),
        (64204, lantern(128, 150, .9, JADE)),
        (64205, P("M40 180h176l-30 -100h-116z", STEEL, 6) + C(90, 190, 20, INK, 4) + C(170, 190, 20, INK, 4)),
        (64206, R(90, 40, 76, 180, PAPER, 6, 30) + R(100, 60, 56, 60, TEAL, 4, 10)),
        (64207, tin(128, 160, .8)),
        (64208, P("M128 40l24 64h66l-54 40l20 66l-56 -40l-56 40l20 -66l-54 -40h66z", LAMP, 6)),
        (64209, E(128, 128, 90, 50, "#8fe0e0", 6, ' fill-opacity=".6"')),
    ]
    for oid, inner in uobjs:
        obj(oid, inner)
    b = R(-10, -10, W + 20, H + 20, mix(NIGHT, TEAL, .25), 0)
    for i in range(5):
        m = 150 + i * 130
        b += P(f"M{m} 1920V{700 + i * 60}a{1080 - m} {500 - i * 60} 0 0 1 {2160 - 2 * m} 0V1920", mix(STEEL, NIGHT, .3 + i * .12), 6)
    b += R(-10, 1500, W + 20, 430, "#3d7fb0", 4, 0, ' fill-opacity=".6"') + '<rect y="1300" width="2160" height="620" fill="url(#fog)"/>'
    uspots = [(300, 900), (1800, 1000), (700, 1400), (1080, 700), (1500, 1420), (400, 1500), (1350, 1150), (1900, 600), (800, 1100)]
    for (oid, inner), (x, y) in zip(uobjs, uspots):
        b += f'<g transform="translate({x - 128} {y - 128})">{inner}</g>'
    write(64200, svg(W, H, b, GLOW))


def covers():
    rng = random.Random(5)
    art = (R(-10, -10, 1100, 1460, NIGHT, 0) + stars(rng, 1080, 1440, 120) + earth(540, 1500, 700)
           + E(540, 560, 470, 120, "none", 40, f' stroke="{STEEL}"') + E(540, 560, 470, 120, "none", 10, f' stroke="{LAMP}"')
           + glow(540, 640, 380) + tin(540, 720, 2.4) + teapot(820, 1060, .9)
           + f'<text x="540" y="260" font-family="serif" font-size="150" font-weight="bold" text-anchor="middle" '
           f'fill="{LAMP}" stroke="{INK}" stroke-width="8" paint-order="stroke">ZENQUIL</text>'
           + f'<text x="540" y="340" font-family="serif" font-size="44" text-anchor="middle" fill="{PAPER}">'
           f'a heist in orbit</text>')
    write(65001, svg(1080, 1440, art, GLOW))
    blur = ('<filter id="b" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="28"/></filter>')
    write(65002, svg(1080, 1440, f'<g filter="url(#b)">{art}</g>', GLOW + blur))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    backgrounds()
    items()
    characters()
    puzzles()
    covers()
