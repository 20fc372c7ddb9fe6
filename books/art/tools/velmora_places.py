"""Writes Velmora's backgrounds (2160 x 1920, twice the phone width for panning)."""

import random
import sys

from svgkit import (INK, NIGHT, DUSK, MIST, PAPER, LAMP, EMBER, ROSE, mix, shade, light, svg,
                    rect, circle, ellipse, path, poly, line, glow, glow_def, fog_def, stars,
                    skyline, lamp_post, arched_window, write)

W, H = 2160, 1920
OUT = sys.argv[1] if len(sys.argv) > 1 else "books/art/velmora"
LAKE, LAKE_DEEP, MOSS, IRON, VELVET = "#1f4b5a", "#153440", "#4d6b4a", "#3a3f4f", "#6b2f4a"
DEFS = glow_def("g") + fog_def("fog") + glow_def("gb", "#7fb8d8", 0.7) + glow_def("gw", PAPER, 0.5)


def night_sky(seed, moon=(1700, 300)):
    o = rect(0, 0, W, H, NIGHT, 0) + stars(W, 900, 160, seed)
    if moon:
        o += glow(moon[0], moon[1], 260, "gw") + circle(moon[0], moon[1], 90, PAPER, 4)
        o += circle(moon[0] + 30, moon[1] - 20, 16, mix(PAPER, MIST, 0.5), 0)
    return o


def lake(top, seed, colour=LAKE, lamps=True):
    rnd = random.Random(seed)
    o = rect(0, top, W, H - top, colour, 0)
    for i in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(top + 20, H)
        o += line(x, y, x + rnd.uniform(60, 200), y, mix(colour, MIST, 0.3), 4, 'opacity="0.6"')
    if lamps:
        for i in range(24):
            x = rnd.uniform(0, W)
            o += rect(x, top + 10, 8, rnd.uniform(80, 260), LAMP, 0, extra='opacity="0.35"')
    return o


def fog(y, h=300):
    return rect(0, y, W, h, "url(#fog)", 0)


def ferry_deck():
    o = night_sky(1)
    o += skyline(540, 1620, 1000, 200, 520, 11, DUSK)
    o += lake(1000, 2)
    o += fog(880, 260)
    o += path("M0,1460 L2160,1460 L2160,1920 L0,1920 Z", "#5a4a3a", 4)
    for i in range(12):
        o += line(0, 1500 + i * 36, W, 1500 + i * 36, shade("#5a4a3a"), 4)
    o += rect(0, 1300, W, 24, IRON, 4, 6)
    for x in range(40, W, 160):
        o += rect(x, 1300, 18, 170, IRON, 4)
    o += lamp_post(1080, 1470, 420)
    o += rect(1600, 1380, 260, 100, "#6b4a32", 4, 10)  # coiled rope crate
    for i in range(3):
        o += ellipse(1730, 1370 - i * 22, 110 - i * 14, 22, "#b89a6a", 4)
    return o


def promenade():
    o = night_sky(3, (420, 260))
    o += skyline(0, W, 980, 160, 480, 31, DUSK)
    o += lake(980, 4)
    o += fog(860, 240)
    o += rect(0, 1380, W, 540, "#5f5a66", 4)
    for i in range(14):
        o += line(i * 170, 1380, i * 170 - 120, 1920, shade("#5f5a66"), 4)
    o += rect(0, 1330, W, 22, IRON, 4, 6)
    for x in range(0, W, 120):
        o += rect(x, 1330, 12, 60, IRON, 3)
    for x in (180, 720, 1260, 1800):
        o += lamp_post(x, 1600, 480)
    # the Founders' Flame in its iron cage, on the right
    o += glow(2020, 1120, 220) + rect(1950, 1080, 140, 420, "none", 8)
    o += poly([(1950, 1080), (2090, 1080), (2020, 980)], IRON, 6)
    for x in range(1970, 2090, 28):
        o += line(x, 1080, x, 1500, IRON, 6)
    o += ellipse(2020, 1300, 26, 48, LAMP, 4) + ellipse(2020, 1310, 12, 24, EMBER, 0)
    return o


def lamp_house():
    wall = "#5a4638"
    o = rect(0, 0, W, H, wall, 0)
    for x in range(0, W, 120):
        o += line(x, 0, x, 1500, shade(wall), 4)
    o += rect(0, 1500, W, 420, "#6b4a32", 4)
    for i in range(8):
        o += line(0, 1540 + i * 50, W, 1540 + i * 50, shade("#6b4a32"), 3)
    o += arched_window(940, 300, 280, 560, False, 6) + stars(0, 0, 0, 0)
    o += path("M1080,300 L1080,860 M940,600 L1220,600", "none", 0, f'stroke="{INK}" stroke-width="8"')
    o += circle(1120, 420, 40, PAPER, 4)
    # shelves of oil and glass to the left
    for r in range(4):
        y = 360 + r * 240
        o += rect(160, y + 150, 560, 24, "#3a2a20", 4)
        for k in range(6):
            c = [LAMP, MIST, ROSE, LAKE, EMBER, PAPER][(k + r) % 6]
            o += rect(190 + k * 88, y + 40, 50, 110, c, 4, 10) + rect(205 + k * 88, y + 20, 20, 24, INK, 0)
    # the stair to the right
    for s in range(9):
        o += rect(1500 + s * 70, 1500 - s * 120, 660 - s * 70, 120, "#7a5a3c", 4)
    # desk with the lamp
    o += rect(780, 1180, 600, 40, "#4a3428", 4) + rect(800, 1220, 40, 280, "#4a3428", 4)
    o += rect(1320, 1220, 40, 280, "#4a3428", 4)
    o += glow(1080, 1080, 300) + rect(1050, 1100, 60, 80, IRON, 4) + ellipse(1080, 1060, 40, 60, LAMP, 4)
    o += rect(0, 1460, W, 0, INK, 0)
    # Marisol's coat by the door
    o += path("M1900,600 L1960,600 L2040,1300 L1820,1300 Z", MOSS, 6) + circle(1930, 590, 16, LAMP, 4)
    return o


def guild_hall():
    brass = "#b08a3c"
    o = rect(0, 0, W, H, "#2f2a3a", 0)
    for x in (200, 560, 1600, 1960):
        o += rect(x - 60, 200, 120, 1400, "#443c52", 6) + rect(x - 80, 180, 160, 40, brass, 4)
        o += rect(x - 80, 1580, 160, 40, brass, 4)
    for x in (380, 1780):
        o += arched_window(x - 90, 360, 180, 600, True, 6)
    o += rect(0, 1600, W, 320, "#1f1c2a", 4)
    for i in range(10):
        o += line(i * 240, 1600, 1080 + (i * 240 - 1080) * 1.6, 1920, "#3a3448", 4)
    # the great lamp over the desk
    o += line(1080, 0, 1080, 420, brass, 8) + glow(1080, 560, 420)
    o += poly([(960, 440), (1200, 440), (1160, 700), (1000, 700)], LAMP, 6)
    o += poly([(940, 440), (1220, 440), (1080, 360)], brass, 6) + ellipse(1080, 580, 30, 60, EMBER, 0)
    o += rect(760, 1300, 640, 60, "#3a2a20", 6) + rect(800, 1360, 560, 240, "#4a3428", 6)
    o += rect(1000, 1250, 160, 50, "#1d1b33", 4, 6)  # black glass paperweight
    o += ellipse(1260, 1280, 40, 14, brass, 4)
    return o


def canal_bridges():
    o = night_sky(5, (1080, 220))
    o += skyline(0, W, 820, 180, 420, 51, DUSK)
    o += lake(820, 6)
    for cx, r in ((420, 360), (1180, 420), (1880, 320)):
        d = (f"M{cx - r - 60},{820} L{cx - r - 60},{700} L{cx + r + 60},{700} L{cx + r + 60},{820} "
             f"L{cx + r},{820} A{r},{r * 0.8} 0 0 0 {cx - r},{820} Z")
        o += path(d, "#6a6478", 6)
        o += path(f"M{cx - r},{820} A{r},{r * 0.8} 0 0 0 {cx + r},{820}", "none", 0,
                  f'stroke="{LAMP}" stroke-width="4" opacity="0.4" transform="translate(0,{1640}) scale(1,-1)"')
        o += lamp_post(cx - r - 30, 700, 200, scale=0.6) + lamp_post(cx + r + 30, 700, 200, scale=0.6)
    o += fog(1200, 360)
    o += rect(0, 1700, W, 220, "#5f5a66", 4)
    return o


def bedroom():
    wall = "#4a3c4a"
    o = rect(0, 0, W, H, wall, 0)
    o += poly([(0, 0), (W, 0), (W, 260), (0, 700)], "#3a2e3a", 4)  # sloped ceiling
    o += rect(0, 1520, W, 400, "#5a4030", 4)
    o += arched_window(1240, 480, 360, 600, False, 6)
    o += stars(0, 0, 0, 0) + circle(1420, 620, 50, PAPER, 4)
    o += path("M1420,480 L1420,1080 M1240,780 L1600,780", "none", 0, f'stroke="{INK}" stroke-width="8"')
    o += rect(200, 1160, 860, 360, "#6b5a4a", 6, 12) + rect(200, 1100, 860, 120, PAPER, 6, 30)
    o += rect(180, 900, 50, 620, "#4a3428", 6) + rect(1040, 1000, 50, 520, "#4a3428", 6)
    o += rect(260, 1080, 260, 100, "#c8ccd4", 6, 40)
    o += path("M600,1160 Q800,1060 1040,1180 L1040,1500 L560,1500 Z", VELVET, 6)
    o += rect(1700, 1240, 240, 280, "#4a3428", 6) + glow(1820, 1180, 200)
    o += rect(1800, 1160, 40, 80, IRON, 4) + ellipse(1820, 1140, 24, 36, LAMP, 4)
    return o


def ballroom():
    o = rect(0, 0, W, H, "#3a2a3a", 0)
    for x in range(120, W, 360):
        o += arched_window(x, 280, 200, 760, True, 6) + rect(x - 30, 260, 260, 30, LAMP, 4)
    o += rect(0, 1180, W, 740, "#1d1b26", 4)
    rnd = random.Random(7)
    for i in range(14):
        x = rnd.uniform(0, W)
        o += path(f"M{x},1180 Q{x + 200},1500 {x + rnd.uniform(-200, 400)},1920", "none", 0,
                  f'stroke="{LAMP}" stroke-width="5" opacity="0.5"')
    for cx in (540, 1620):  # chandeliers
        o += line(cx, 0, cx, 200, LAMP, 6) + glow(cx, 300, 360)
        o += ellipse(cx, 300, 200, 50, LAMP, 6)
        for k in range(7):
            x = cx - 180 + k * 60
            o += rect(x - 6, 230, 12, 50, PAPER, 3) + ellipse(x, 222, 8, 14, EMBER, 0)
    # masked guests in silhouette
    for i, x in enumerate(range(150, W, 260)):
        h = 520 + (i % 3) * 60
        o += ellipse(x, 1180 - h + 50, 50, 60, DUSK, 4)
        o += path(f"M{x - 90},1300 Q{x - 80},{1180 - h + 130} {x},{1180 - h + 110} "
                  f"Q{x + 80},{1180 - h + 130} {x + 90},1300 Z", [VELVET, DUSK, "#2f4a66"][i % 3], 4)
        o += rect(x - 36, 1180 - h + 36, 72, 20, [LAMP, PAPER, ROSE][i % 3], 3, 8)
    return o


def bell_tower():
    o = night_sky(9, (400, 300))
    o += lake(1150, 10)
    o += path("M0,1300 L1300,1260 L1500,1320 L0,1420 Z", "#5f5a66", 4)  # causeway
    tx = 1640
    o += rect(tx - 180, 400, 360, 900, "#4a5a5a", 6) + poly([(tx - 220, 400), (tx + 220, 400), (tx, 80)], IRON, 6)
    for y in range(500, 1280, 110):
        o += line(tx - 180, y, tx + 180, y, shade("#4a5a5a"), 4)
    o += arched_window(tx - 80, 460, 160, 260, False, 6)
    o += path(f"M{tx - 60},640 Q{tx},520 {tx + 60},640 Z", "#b08a3c", 4)  # the bell
    o += rect(tx - 40, 1100, 80, 200, "#2a2a3a", 4, 30)
    o += path("M1380,1320 Q1640,1240 1900,1320 L1900,1360 L1380,1360 Z", MOSS, 4)
    o += fog(800, 500) + fog(1150, 400)
    return o


def drowned_quarter():
    o = rect(0, 0, W, H, LAKE_DEEP, 0)
    o += rect(0, 0, W, 300, LAKE, 0) + glow(1080, 0, 900, "gb")
    o += skyline(0, W, 1500, 300, 800, 91, "#2f5a66", wfill=LAMP)
    o += rect(0, 1500, W, 420, "#c8c4b4", 4)
    for i in range(12):
        o += line(i * 200, 1500, i * 200 - 300, 1920, "#a8a494", 4)
    rnd = random.Random(92)
    for i in range(60):
        x, y, r = rnd.uniform(0, W), rnd.uniform(0, 1500), rnd.choice([6, 8, 12, 16])
        o += circle(x, y, r, "#ffffff", 3, 'fill-opacity="0.15" stroke-opacity="0.5"')
    for x in (300, 1080, 1860):
        o += lamp_post(x, 1620, 420)
    for i in range(6):  # weed
        x = 100 + i * 380
        o += path(f"M{x},1920 Q{x - 40},1700 {x + 20},1500 Q{x + 40},1700 {x + 30},1920 Z", MOSS, 4)
    return o


def spire_view():
    o = rect(0, 0, W, H, "#3a3a6a", 0)
    o += rect(0, 700, W, 400, mix("#3a3a6a", EMBER, 0.35), 0)
    o += rect(0, 950, W, 150, mix(EMBER, LAMP, 0.4), 0, extra='opacity="0.6"')
    o += stars(W, 600, 80, 13)
    o += lake(1100, 14, LAKE)
    rnd = random.Random(15)
    for i in range(400):  # every lamp of the city, seen from above
        x, y = rnd.uniform(0, W), rnd.uniform(1120, 1500)
        o += circle(x, y, rnd.choice([3, 4, 5]), LAMP, 0)
    o += skyline(0, W, 1500, 80, 300, 16, DUSK)
    o += path("M0,1650 L700,1500 L1460,1500 L2160,1650 L2160,1920 L0,1920 Z", "#4a4458", 6)
    for x in range(0, W, 90):
        o += line(x, 1620, x, 1920, shade("#4a4458"), 3)
    o += rect(0, 1600, W, 20, IRON, 4)
    return o


def market():
    o = rect(0, 0, W, H, "#9ab8c8", 0)
    o += circle(1800, 260, 110, LAMP, 4) + ellipse(500, 240, 260, 60, PAPER, 0) + ellipse(1300, 180, 200, 50, PAPER, 0)
    o += skyline(0, W, 1300, 500, 900, 17, "#8a7a6a", windows=False)
    rnd = random.Random(18)
    for i, x in enumerate(range(0, W, 270)):  # stalls
        c = [ROSE, LAMP, MOSS, "#2f4a66", EMBER][i % 5]
        o += rect(x + 20, 1200, 230, 300, "#6b4a32", 4)
        for k in range(5):
            o += poly([(x + k * 54, 1120), (x + k * 54 + 54, 1120), (x + k * 54 + 54, 1200),
                       (x + k * 54 + 27, 1230), (x + k * 54, 1200)], c if k % 2 else PAPER, 4)
        for k in range(4):
            o += ellipse(x + 60 + k * 45, 1260, 20, 12, [MIST, LAMP, PAPER][k % 3], 3)
    o += rect(0, 1500, W, 420, "#8a8478", 4)
    for i in range(30):
        x, y = rnd.uniform(0, W), rnd.uniform(1520, 1900)
        o += ellipse(x, y, 50, 20, "#7a7468", 3)
    return o


def dream_lake():
    o = rect(0, 0, W, H, "#1a2a4a", 0) + stars(W, 800, 200, 19)
    o += rect(0, 900, W, 1020, "#24406a", 4)
    o += skyline(0, W, 900, 200, 500, 20, "#2a3a5a")
    # the drowned city, upside down below the surface
    o += f'<g transform="translate(0,1800) scale(1,-1)" opacity="0.6">{skyline(0, W, 900, 200, 600, 21, "#1a3050")}</g>'
    rnd = random.Random(22)
    for i in range(30):
        x, y = rnd.uniform(0, W), rnd.uniform(1000, 1900)
        o += glow(x, y, 60) + circle(x, y, 8, LAMP, 0)
    o += fog(700, 400)
    return o


def rook_boat():
    o = night_sky(23, (1500, 260))
    o += skyline(200, 1960, 900, 120, 320, 24, DUSK)
    o += lake(900, 25)
    o += fog(820, 200)
    o += path("M240,1500 Q1080,1980 1920,1500 L1800,1920 L360,1920 Z", "#5a3e2c", 6)
    o += path("M240,1500 Q1080,1700 1920,1500", "none", 0, f'stroke="{shade("#5a3e2c")}" stroke-width="30"')
    for x in (700, 1080, 1460):
        o += line(x, 1600, x, 1920, shade("#5a3e2c"), 6)
    o += rect(1060, 1100, 16, 420, IRON, 4) + glow(1068, 1080, 260, "gb")
    o += poly([(1030, 1060), (1106, 1060), (1096, 1130), (1040, 1130)], "#7fb8d8", 4)
    o += line(400, 1560, 100, 1240, "#7a5a3c", 16) + line(1760, 1560, 2060, 1240, "#7a5a3c", 16)
    return o


def conservatory():
    o = rect(0, 0, W, H, "#2a3a3a", 0)
    for x in range(0, W, 180):
        o += line(x, 0, x, 1400, "#6a7a7a", 6)
    for y in range(100, 1400, 200):
        o += line(0, y, W, y, "#6a7a7a", 6)
    o += rect(0, 0, W, 1400, MIST, 0, extra='opacity="0.12"')
    o += circle(1080, 300, 80, PAPER, 4) + glow(1080, 300, 240, "gw")
    o += rect(0, 1400, W, 520, "#5a5046", 4)
    for i in range(12):
        o += line(0, 1440 + i * 40, W, 1440 + i * 40, shade("#5a5046"), 3)
    rnd = random.Random(26)
    for x in (160, 520, 1640, 2000):  # orchids in pots
        o += rect(x - 80, 1200, 160, 200, "#8a5a3c", 6, 10)
        for k in range(5):
            a = rnd.uniform(-1, 1)
            o += path(f"M{x},1200 Q{x + a * 160},1000 {x + a * 220},860", "none", 0,
                      f'stroke="{MOSS}" stroke-width="10"')
            o += circle(x + a * 220, 860, 30, [ROSE, PAPER, VELVET][k % 3], 4)
    o += rect(840, 1220, 480, 40, "#b08a3c", 4) + rect(880, 1260, 30, 200, "#b08a3c", 4)
    o += rect(1250, 1260, 30, 200, "#b08a3c", 4)
    o += rect(960, 1160, 80, 60, PAPER, 3, 6) + path("M1120,1160 L1180,1220 L1100,1220 Z", ROSE, 3)
    return o


SCENES = {
    60001: ferry_deck, 60002: promenade, 60003: lamp_house, 60004: guild_hall,
    60005: canal_bridges, 60006: bedroom, 60007: ballroom, 60008: bell_tower,
    60009: drowned_quarter, 60010: spire_view, 60011: market, 60012: dream_lake,
    60013: rook_boat, 60031: conservatory,
}


def main():
    for i, f in SCENES.items():
        write(OUT, f"{i}.svg", svg(W, H, f(), DEFS))


if __name__ == "__main__":
    main()
