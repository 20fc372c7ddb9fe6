"""Contact sheets for looking at the art: characters assembled from their layers (as the stage
stacks them, with the face in its box) and every face in every expression.
Usage: preview.py ART_DIR OUT_DIR"""

import os
import re
import subprocess
import sys

ART, OUT = sys.argv[1], sys.argv[2]
os.makedirs(OUT, exist_ok=True)


def inner(i, expr=None):
    p = os.path.join(ART, f"{i}.svg")
    if not i or not os.path.exists(p):
        return ""
    s = open(p).read()
    s = s[s.index(">", s.index("<svg")) + 1:s.rindex("</svg>")]
    if expr:
        s = s.replace(' display="none"', "")
        s = re.sub(r'<g id="expr-(?!%s")[a-z]+">.*?</g></g>' % expr, "", s)
    return s


def figure(look, expr=None):
    order = ["back1", "backhair", "body", "face", "outfit", "fronthair", "front1"]
    parts = []
    for k in order:
        if k == "face":
            parts.append(f'<svg x="260" y="84" width="200" height="240" viewBox="0 0 200 240">'
                         f'{inner(look.get("face"), expr or "neutral")}</svg>')
        else:
            parts.append(inner(look.get(k)))
    return "".join(parts)


def sheet(name, looks, cols=7, expr=None):
    w, h = 720, 1580
    rows = (len(looks) + cols - 1) // cols
    body = "".join(
        f'<g transform="translate({(n % cols) * w},{(n // cols) * h})">'
        f'<rect width="{w}" height="{h}" fill="#8fa3b8"/>{figure(l, expr)}</g>'
        for n, l in enumerate(looks))
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * w // 4}" height="{rows * h // 4}" '
           f'viewBox="0 0 {cols * w} {rows * h}">{body}</svg>')
    p = os.path.join(OUT, name + ".svg")
    open(p, "w").write(svg)
    subprocess.run(["rsvg-convert", "-o", p[:-4] + ".png", p], check=True)


def faces(name, ids, exprs):
    body = ""
    for r, i in enumerate(ids):
        for c, e in enumerate(exprs):
            body += (f'<g transform="translate({c * 210},{r * 250})"><rect width="200" height="240" '
                     f'fill="#e8b896"/>{inner(i, e)}</g>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{len(exprs) * 210}" '
           f'height="{len(ids) * 250}">{body}</svg>')
    p = os.path.join(OUT, name + ".svg")
    open(p, "w").write(svg)
    subprocess.run(["rsvg-convert", "-o", p[:-4] + ".png", p], check=True)


if __name__ == "__main__":
    import json
    chars = json.load(open(sys.argv[3]))["characters"] if len(sys.argv) > 3 else []
    looks = [c for c in chars if c.get("body")]
    if len(sys.argv) > 4:
        looks += json.load(open(sys.argv[4]))["maleLoveInfo"] + json.load(open(sys.argv[4]))["femaleLoveInfo"]
    sheet("characters", looks, cols=len(looks))
    exprs = ["neutral", "happy", "angry", "surprised", "sad", "flirt", "shy", "blinking", "speaking"]
    ids = sorted(int(f[:-4]) for f in os.listdir(ART) if re.fullmatch(r"35\d{3}\.svg", f))
    faces("faces", ids, exprs)
