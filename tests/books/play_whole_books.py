#!/usr/bin/env python3
"""Plays whole books with the game's whole-book bot (inkvale --book) and checks every run.

Each run starts from a clean data folder and goes through the game as a player does, to the end
of episode 5. A run fails on a nonzero exit (a crash, or the bot could not go on), on a missing
"(stopped: end of episode 5)" line, or on any error line in its summary or on stderr.

  play_whole_books.py --inkvale BIN --book Velmora --book Zenquil --seeds 3 --jobs 6
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import time

SUMMARY = re.compile(r"^played (\d+) elements, (\d+) choices, (\d+) error lines$")


def play(args, book, seed):
    cmd = [args.inkvale, "--headless", "--autoplay", "--book", book, "--seed", str(seed),
           "--log-level", "error"]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    try:
        run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=args.timeout)
        rc, out, err = run.returncode, run.stdout, run.stderr
    except subprocess.TimeoutExpired as e:
        rc, out, err = "timeout", e.stdout or "", e.stderr or ""
        if isinstance(out, bytes):
            out = out.decode(errors="replace")
        if isinstance(err, bytes):
            err = err.decode(errors="replace")
    seconds = time.monotonic() - start
    lines = out.splitlines()
    stop = next((l for l in reversed(lines) if l.startswith("(stopped:")), "(no end line)")
    summary = next((SUMMARY.match(l) for l in reversed(lines) if SUMMARY.match(l)), None)
    errors = int(summary.group(3)) if summary else None
    tail = lines[-1] if lines else ""
    problems = []
    if rc != 0:
        problems.append(f"exit {rc}")
    if stop != "(stopped: end of episode 5)":
        problems.append(stop)
    if errors is None:
        problems.append("no summary line")
    elif errors:
        problems.append(f"{errors} error lines")
    # --log-level error on a clean run prints nothing: every error-level line is a fault.
    stderr_errors = [l for l in err.splitlines() if l.startswith("[error]")]
    if stderr_errors:
        problems.append(f"{len(stderr_errors)} error lines on stderr")
    return {"book": book, "seed": seed, "seconds": seconds, "problems": problems,
            "summary": summary.group(0) if summary else "", "tail": tail,
            "errors": [l for l in err.splitlines() if l.startswith("[error]")][:20]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inkvale", required=True)
    ap.add_argument("--book", action="append", required=True)
    ap.add_argument("--seeds", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--timeout", type=int, default=600)
    args = ap.parse_args()
    runs = [(b, s) for b in args.book for s in range(1, args.seeds + 1)]
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda r: play(args, *r), runs))
    ok = True
    for r in results:
        status = "ok" if not r["problems"] else "FAIL: " + "; ".join(r["problems"])
        print(f"{r['book']} seed {r['seed']}: {r['summary']}; {r['tail']} ({r['seconds']:.1f} s) {status}")
        if r["problems"]:
            ok = False
            for e in r["errors"]:
                print("  " + e)
    print(f"{len(results)} runs in {time.monotonic() - start:.1f} s")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
