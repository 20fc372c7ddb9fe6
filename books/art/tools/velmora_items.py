"""Writes Velmora's shown items, visual-choice masks, the stained-glass collection (assembled
picture and its eight pieces), the hidden-object scene with its objects, and the covers."""

import math
import random
import sys

from svgkit import (INK, NIGHT, DUSK, MIST, PAPER, LAMP, EMBER, ROSE, mix, shade, light, svg,
                    rect, circle, ellipse, path, poly, line, glow, glow_def, fog_def, stars,
                    skyline, lamp_post, arched_window, rays, write)

OUT = sys.argv[1] if len(sys.argv) > 1 else "books/art/velmora"
LAKE, MOSS, IRON, VELVET, BRASS = "#1f4b5a", "#4d6b4a", "#3a3f4f", "#6b2f4a", "#b08a3c"
LW = 5

# --- the objects, each drawn around (0, 0) in a box of about 400 x 400 -------------------------


def key():
    return (circle(-110, 0, 90, BRASS, LW) + circle(-110, 0, 40, NIGHT, LW) +
            rect(-30, -22, 260, 44, BRASS, LW, 10) + rect(150, 20, 30, 70, BRASS, LW) +
            rect(200, 20, 26, 50, BRASS, LW) + line(-150, -40, -120, -60, PAPER, 8))


def letter():
    return (poly([(-170, -200), (150, -200), (190, -160), (190, 220), (-170, 220)], PAPER, LW) +
            "".join(line(-130, -140 + i * 44, 150 - (i % 3) * 30, -140 + i * 44, DUSK, 6)
                    for i in range(8)) +
            path("M-120,190 Q-60,150 0,190 T120,180", "none", 0, f'stroke="{INK}" stroke-width="6"'))


def black_glass():
    return (poly([(-60, -200), (80, -170), (110, 60), (20, 210), (-90, 120), (-110, -60)], INK, LW) +
            poly([(-40, -160), (40, -140), (20, -40), (-60, -20)], DUSK, 0) +
            line(-30, -150, 30, 130, MIST, 4, 'opacity="0.6"') +
            circle(0, 0, 220, "none", 0, f'stroke="{MIST}" stroke-width="4" stroke-dasharray="12 20" opacity="0.7"'))


def locket():
    return (path("M0,-200 Q40,-260 80,-230", "none", 0, f'stroke="{MIST}" stroke-width="8"') +
            path("M0,-200 Q-40,-260 -80,-230", "none", 0, f'stroke="{MIST}" stroke-width="8"') +
            circle(0, 0, 170, "#c8ccd4", LW) + ellipse(0, 0, 120, 140, PAPER, LW) +
            circle(0, -30, 44, "#e8b896", 4) + path("M-70,100 Q0,20 70,100 Z", MOSS, 4) +
            path("M-50,-60 Q0,-110 50,-60 L50,-20 Q0,-70 -50,-20 Z", "#8a3a24", 3))


def ledger():
    return (rect(-200, -170, 400, 340, "#5a2a2a", LW, 12) + rect(-180, -150, 180, 300, PAPER, 4) +
            rect(0, -150, 180, 300, PAPER, 4) +
            "".join(line(-160, -110 + i * 34, -20, -110 + i * 34, DUSK, 4) +
                    line(20, -110 + i * 34, 160, -110 + i * 34, DUSK, 4) for i in range(8)) +
            "".join(line(20, -114 + i * 68, 150, -106 + i * 68, ROSE, 6) for i in range(4)))


def envelope():
    return (rect(-200, -130, 400, 260, PAPER, LW, 8) + path("M-200,-130 L0,40 L200,-130", "none", 4) +
            circle(0, 40, 44, INK, LW) + circle(0, 40, 22, DUSK, 0))


def disc_item(draw, glow_colour=LAMP):
    """A shown item: the object on a paper disc with rays (1080 x 1080)."""
    body = rect(0, 0, 1080, 1080, NIGHT, 0) + rays(540, 540, 300, 760, 24)
    body += glow(540, 540, 520) + circle(540, 540, 330, PAPER, 6)
    body += circle(540, 540, 300, light(PAPER), 0)
    body += f'<g transform="translate(540,540)">{draw()}</g>'
    return svg(1080, 1080, body, glow_def("g", glow_colour, 0.6))


# --- visual choice: three masks --------------------------------------------------------------


def card(inner, colour):
    b = rect(20, 20, 680, 680, colour, 8, 48) + glow(360, 360, 320)
    b += f'<g transform="translate(360,380)">{inner}</g>'
    return svg(720, 720, b, glow_def("g", LAMP, 0.4))


def fox_mask():
    return (poly([(-220, -40), (-170, -230), (-70, -90), (70, -90), (170, -230), (220, -40),
                  (0, 170)], "#c8ccd4", 8) +
            poly([(-170, -190), (-120, -110), (-150, -90)], ROSE, 4) +
            poly([(170, -190), (120, -110), (150, -90)], ROSE, 4) +
            ellipse(-80, -10, 46, 24, NIGHT, 6) + ellipse(80, -10, 46, 24, NIGHT, 6) +
            circle(0, 140, 22, INK, 4))


def raven_mask():
    return (path("M-230,-60 Q-160,-180 0,-150 Q160,-180 230,-60 Q180,40 60,30 L0,220 L-60,30 "
                 "Q-180,40 -230,-60 Z", INK, 8) +
            ellipse(-90, -60, 44, 24, DUSK, 6) + ellipse(90, -60, 44, 24, DUSK, 6) +
            "".join(path(f"M{-230 + i * 30},-60 L{-270 + i * 30},-150", "none", 0,
                         f'stroke="{DUSK}" stroke-width="10"') for i in range(4)) +
            line(0, 40, 0, 200, MIST, 4))


def moth_mask():
    return (path("M0,-40 Q-120,-260 -260,-160 Q-300,0 -150,80 Q-60,90 0,40 Q60,90 150,80 "
                 "Q300,0 260,-160 Q120,-260 0,-40 Z", PAPER, 8) +
            circle(-150, -90, 40, LAMP, 5) + circle(150, -90, 40, LAMP, 5) +
            ellipse(-80, -10, 40, 22, NIGHT, 6) + ellipse(80, -10, 40, 22, NIGHT, 6) +
            path("M-20,-60 Q-80,-200 -120,-230 M20,-60 Q80,-200 120,-230", "none", 0,
                 f'stroke="{INK}" stroke-width="6"'))


# --- the collection: a stained-glass window of eight panes ------------------------------------


def window_picture():
    """1920 x 960: a lamplighter holding a flame over a city that remembers."""
    b = rect(0, 0, 1920, 960, INK, 0)
    cells = [  # the eight panes in reading order: colour theme and a motif each
        (LAKE, "lake"), (LAMP, "lamp"), (NIGHT, "house"), (DUSK, "figure"),
        (EMBER, "flame"), (MIST, "stair"), (MOSS, "crowd"), ("#3f7a9a", "city"),
    ]
    for n, (c, motif) in enumerate(cells):
        x, y = (n % 4) * 480, (n // 4) * 480
        g = rect(x + 12, y + 12, 456, 456, c, 10, 24)
        rnd = random.Random(n)
        for k in range(7):  # leaded glass: a few straight lead lines across the pane
            a = rnd.uniform(0, math.pi)
            cx, cy = x + 240 + rnd.uniform(-120, 120), y + 240 + rnd.uniform(-120, 120)
            g += line(cx - 300 * math.cos(a), cy - 300 * math.sin(a), cx + 300 * math.cos(a),
                      cy + 300 * math.sin(a), INK, 6, 'opacity="0.55"')
        g += rect(x + 12, y + 12, 456, 456, "none", 10, 24)
        cx, cy = x + 240, y + 240
        if motif == "lake":
            g += "".join(path(f"M{x + 40},{cy + i * 50} q60,-30 120,0 t120,0 t120,0", "none", 0,
                              f'stroke="{PAPER}" stroke-width="8"') for i in range(-2, 3))
        elif motif == "lamp":
            g += glow(cx, cy, 200) + poly([(cx - 60, cy + 60), (cx + 60, cy + 60), (cx + 80, cy - 80),
                                           (cx - 80, cy - 80)], PAPER, 8) + ellipse(cx, cy, 26, 46, EMBER, 4)
        elif motif == "house":
            g += poly([(cx - 120, cy + 180), (cx - 120, cy - 40), (cx, cy - 180), (cx + 120, cy - 40),
                       (cx + 120, cy + 180)], DUSK, 8) + arched_window(cx - 40, cy - 20, 80, 140, True, 6)
        elif motif == "figure":
            g += circle(cx + 40, cy - 120, 50, "#e8b896", 8)
            g += path(f"M{cx - 60},{cy + 220} L{cx - 20},{cy - 60} L{cx + 100},{cy - 60} L{cx + 140},{cy + 220} Z",
                      "#6f7486", 8)
            g += line(cx - 20, cy - 40, cx - 160, cy - 200, BRASS, 12)
        elif motif == "flame":
            g += glow(cx, cy, 220) + path(f"M{cx},{cy - 160} Q{cx + 120},{cy} {cx},{cy + 140} "
                                          f"Q{cx - 120},{cy} {cx},{cy - 160} Z", LAMP, 8)
            g += rect(cx - 110, cy - 180, 220, 360, "none", 10)
        elif motif == "stair":
            g += "".join(rect(x + 60 + i * 60, y + 380 - i * 60, 360 - i * 60, 60, PAPER, 6) for i in range(6))
        elif motif == "crowd":
            for i in range(6):
                px = x + 70 + i * 68
                g += circle(px, cy + 40, 24, "#e8b896", 5) + rect(px - 24, cy + 70, 48, 120, DUSK, 5, 10)
                g += glow(px, cy - 40, 60) + circle(px, cy - 30, 10, LAMP, 0)
        elif motif == "city":
            g += f'<g transform="translate({x},{y - 200})">' + skyline(20, 460, 640, 120, 300, 7, NIGHT) + "</g>"
        b += f'<g id="piece{n}">{g}</g>'
    return b


def piece(n, whole):
    x, y = (n % 4) * 480, (n // 4) * 480
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="480" height="480" '
            f'viewBox="{x} {y} 480 480"><defs>{glow_def("g", LAMP, 0.6)}</defs>{whole}</svg>\n')


# --- the hidden-object scene: Marisol's cluttered study ----------------------------------------

HOPA_POS = [(-640, 310), (420, -260), (760, 420), (-180, -520), (120, 610), (-880, -180)]


def oil_can():
    return (poly([(-60, 80), (60, 80), (50, -40), (-50, -40)], BRASS, LW) +
            path("M40,-20 L130,-90", "none", 0, f'stroke="{INK}" stroke-width="14"') +
            path("M-50,0 Q-110,0 -100,60", "none", 0, f'stroke="{INK}" stroke-width="10"') +
            ellipse(0, -44, 50, 14, shade(BRASS), 4))


def trimmer():
    return (path("M-100,-60 L60,40 M-100,60 L60,-40", "none", 0, f'stroke="{MIST}" stroke-width="16"') +
            circle(-110, -70, 26, "none", 8) + circle(-110, 70, 26, "none", 8) +
            rect(50, -20, 70, 40, IRON, 4, 6))


def matchbox():
    return (rect(-90, -50, 180, 100, ROSE, LW, 8) + rect(-70, -30, 140, 60, PAPER, 3, 4) +
            line(70, -60, 110, -110, PAPER, 8) + circle(112, -114, 10, EMBER, 3))


def moth():
    return (path("M0,0 Q-60,-110 -120,-40 Q-110,40 0,10 Q110,40 120,-40 Q60,-110 0,0 Z", PAPER, LW) +
            circle(-60, -40, 14, LAMP, 3) + circle(60, -40, 14, LAMP, 3) +
            ellipse(0, 0, 12, 40, DUSK, 4))


def small_locket():
    return f'<g transform="scale(0.55)">{locket()}</g>'


def small_key():
    return f'<g transform="scale(0.5)">{key()}</g>'


OBJECTS = [oil_can, trimmer, small_locket, matchbox, moth, small_key]


def hopa_scene():
    wall = "#4a3c34"
    b = rect(0, 0, 2160, 1920, wall, 0)
    for y in range(0, 1600, 160):
        b += line(0, y, 2160, y, shade(wall), 4)
    b += rect(0, 1500, 2160, 420, "#5a4030", 4)
    rnd = random.Random(64)
    for r in range(3):  # crowded shelves
        y = 200 + r * 380
        b += rect(60, y + 260, 2040, 30, "#3a2a20", 4)
        x = 80
        while x < 2060:
            w = rnd.uniform(40, 110)
            h = rnd.uniform(120, 240)
            c = rnd.choice([VELVET, LAKE, MOSS, "#6b4a32", DUSK, "#8a3a24"])
            b += rect(x, y + 260 - h, w, h, c, 4, 4)
            x += w + rnd.uniform(0, 30)
    b += rect(500, 1300, 1160, 60, "#4a3428", 5) + rect(540, 1360, 60, 300, "#4a3428", 5)
    b += rect(1560, 1360, 60, 300, "#4a3428", 5)
    for i in range(9):  # papers all over the desk
        b += poly([(600 + i * 110, 1300), (700 + i * 110, 1290), (710 + i * 110, 1240), (610 + i * 110, 1250)],
                  PAPER, 3)
    b += glow(1080, 1150, 320) + rect(1050, 1180, 60, 120, IRON, 4) + ellipse(1080, 1160, 40, 60, LAMP, 4)
    for n, (dx, dy) in enumerate(HOPA_POS):  # the objects to find, where the puzzle looks for them
        b += f'<g id="find{n}" transform="translate({1080 + dx},{960 + dy}) scale(0.9)">{OBJECTS[n]()}</g>'
    return svg(2160, 1920, b, glow_def("g", LAMP, 0.6))


def hopa_object(f):
    return svg(256, 256, f'<g transform="translate(128,128) scale(0.8)">{f()}</g>')


# --- covers ------------------------------------------------------------------------------------


def cover_body():
    b = rect(0, 0, 1080, 1440, NIGHT, 0) + stars(1080, 700, 90, 65)
    b += glow(540, 360, 420, "gw") + circle(540, 360, 150, PAPER, 6)
    b += skyline(0, 1080, 900, 200, 520, 66, DUSK)
    b += rect(0, 900, 1080, 540, LAKE, 0)
    rnd = random.Random(67)
    for i in range(30):
        x = rnd.uniform(0, 1080)
        b += rect(x, 910, 6, rnd.uniform(60, 240), LAMP, 0, extra='opacity="0.4"')
    b += rect(0, 840, 1080, 200, "url(#fog)", 0)
    # the lamplighter on the pier, lifting a flame
    b += rect(300, 1180, 480, 40, "#5a4a3a", 5)
    b += path("M500,1180 L520,940 L600,940 L620,1180 Z", "#6f7486", 6) + circle(560, 900, 44, "#f3d6c4", 6)
    b += path("M516,860 Q560,820 604,860 L610,900 Q560,870 510,900 Z", "#8a3a24", 5)
    b += line(600, 980, 760, 760, BRASS, 12) + glow(770, 740, 180) + ellipse(770, 740, 24, 40, LAMP, 5)
    b += (f'<text x="540" y="1340" text-anchor="middle" font-family="serif" font-size="150" '
          f'letter-spacing="16" fill="{LAMP}" stroke="{INK}" stroke-width="6" paint-order="stroke">'
          f'VELMORA</text>')
    b += (f'<text x="540" y="1400" text-anchor="middle" font-family="serif" font-style="italic" '
          f'font-size="44" fill="{PAPER}">the city that remembers</text>')
    return b


def covers():
    defs = glow_def("g", LAMP, 0.7) + glow_def("gw", PAPER, 0.5) + fog_def("fog")
    sharp = svg(1080, 1440, cover_body(), defs)
    blur = svg(1080, 1440, f'<g filter="url(#blur)">{cover_body()}</g>',
               defs + '<filter id="blur" x="-5%" y="-5%" width="110%" height="110%">'
                      '<feGaussianBlur stdDeviation="28"/></filter>')
    return sharp, blur


def main():
    for i, f in {61001: key, 61002: letter, 61003: black_glass, 61004: locket, 61005: ledger,
                 61006: envelope}.items():
        write(OUT, f"{i}.svg", disc_item(f, "#7fb8d8" if i == 61003 else LAMP))
    write(OUT, "62001.svg", card(fox_mask(), "#2f4a66"))
    write(OUT, "62002.svg", card(raven_mask(), VELVET))
    write(OUT, "62003.svg", card(moth_mask(), MOSS))
    whole = window_picture()
    write(OUT, "63000.svg", svg(1920, 960, whole, glow_def("g", LAMP, 0.6)))
    for n in range(8):
        write(OUT, f"{63001 + n}.svg", piece(n, whole))
    write(OUT, "64000.svg", hopa_scene())
    for n, f in enumerate(OBJECTS):
        write(OUT, f"{64001 + n}.svg", hopa_object(f))
    sharp, blur = covers()
    write(OUT, "65001.svg", sharp)
    write(OUT, "65002.svg", blur)


if __name__ == "__main__":
    main()
