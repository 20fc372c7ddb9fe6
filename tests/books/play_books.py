#!/usr/bin/env python3
"""Plays every episode of the books with the reader's bot and reports coverage.

For each seed a fresh data folder carries the reader's state from one episode's run to the
next (--next-episode), so conditions on earlier choices are exercised. Seeds whose policy says
"premium" get diamonds for each run (--diamonds), so the bot can take paid options; the report
says which. Per episode it prints the share of elements reached over all seeds and lists the
unreached ones.

Fails (exit 1) when a run does not reach the end of its episode, when a run logs an error that
comes from content, or when an episode's coverage is under --min-coverage.

  play_books.py --inkvale BIN --content DIR --compiled DIR --book vlm=velmora ... --seeds 8
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

# Error lines the reader writes for a problem in the content (an element it cannot play, a
# face, a target or a bio that is missing); the reader's other error-level lines are its trace.
CONTENT_ERROR = re.compile(
    r"\[error\] (E\[-?\d+\]:|WRONG FACE ID|.*is outside the episode|episodebios has no entry|"
    r"Target element|currentElement)")
LINE = re.compile(r"^(\d+) n=(-?\d+) (\S+)")
PREMIUM_EVERY = 2  # every second seed plays with diamonds granted
GRANT = 500
NEXT_TYPE = 9  # the element kind `next`


def play_seed(args, prefix, episodes, seed):
    """Plays the book's episodes in order in one data folder; returns a per-episode result."""
    premium = seed % PREMIUM_EVERY == 0
    results = []
    with tempfile.TemporaryDirectory(prefix=f"inkvale-{prefix}-{seed}-") as data:
        for chapter in range(1, episodes + 1):
            bundle = os.path.join(args.content, "TESTING", "android", f"{prefix}{chapter}")
            cmd = [args.inkvale, "--headless", "--autoplay", "--next-episode", "--seed",
                   str(seed * 100 + chapter), "--data-dir", data, "--bundle", bundle]
            if premium:
                cmd += ["--diamonds", str(GRANT)]
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software",
                       SDL_AUDIODRIVER="dummy")
            run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=600)
            reached = set()
            for line in run.stdout.splitlines():
                m = LINE.match(line)
                if m:
                    reached.add(int(m.group(1)))
            # Paid options and outfits bought, as the transaction log writes them.
            premium_taken = run.stderr.count("Premium Purchase #CURRENCY(diamond)##AMOUNT(-")
            errors = [l for l in run.stderr.splitlines() if CONTENT_ERROR.search(l)]
            stop = [l for l in run.stdout.splitlines() if l.startswith("(stopped:")]
            results.append({
                "chapter": chapter, "seed": seed, "premium": premium, "rc": run.returncode,
                "reached": reached, "errors": errors, "premium_taken": premium_taken,
                "stop": stop[-1] if stop else "(no end line)",
            })
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inkvale", required=True)
    ap.add_argument("--content", required=True, help="the packed content folder")
    ap.add_argument("--compiled", required=True, help="folder of <book>/episodeN.episode.json")
    ap.add_argument("--book", action="append", required=True, help="PREFIX=NAME, e.g. vlm=velmora")
    ap.add_argument("--seeds", type=int, default=8)
    ap.add_argument("--episodes", type=int, default=5)
    ap.add_argument("--min-coverage", type=float, default=0.95)
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()

    ok = True
    for spec in args.book:
        prefix, name = spec.split("=", 1)
        elements = []
        for chapter in range(1, args.episodes + 1):
            path = os.path.join(args.compiled, name, f"episode{chapter}.episode.json")
            with open(path, encoding="utf-8") as f:
                elements.append(json.load(f)["elements"])
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = list(pool.map(lambda s: play_seed(args, prefix, args.episodes, s),
                                 range(1, args.seeds + 1)))
        for chapter in range(1, args.episodes + 1):
            of = [r[chapter - 1] for r in runs]
            reached = set().union(*(r["reached"] for r in of))
            episode = elements[chapter - 1]
            # Not played by design: the first element of the first episode is the creator's
            # place, and the final `next` (the next-story screen) is what --next-episode stands
            # in for once the run reached the rewards element that targets it.
            exempt = set()
            if chapter == 1:
                exempt.add(0)
            if episode and episode[-1].get("type") == NEXT_TYPE and all(
                    r["stop"] == "(stopped: end of episode)" for r in of):
                exempt.add(len(episode) - 1)
            total = len(episode) - len(exempt)
            share = len((reached - exempt) & set(range(len(episode)))) / total if total else 1.0
            taken = sum(r["premium_taken"] for r in of)
            granted = sum(1 for r in of if r["premium"])
            print(f"{prefix}{chapter}: {len(reached - exempt)}/{total} elements reached ({share:.1%}) over "
                  f"{len(of)} seeds; {granted} runs granted {GRANT} diamonds, "
                  f"{taken} premium options or outfits bought")
            unreached = [f"{k} (n={e.get('nodeID')}, type {e.get('type')})"
                         for k, e in enumerate(episode) if k not in reached and k not in exempt]
            if unreached:
                print("  unreached: " + ", ".join(unreached))
            if share < args.min_coverage:
                print(f"  FAIL: coverage under {args.min_coverage:.0%}")
                ok = False
            for r in of:
                if r["rc"] != 0 or r["stop"] != "(stopped: end of episode)":
                    print(f"  FAIL: seed {r['seed']}: exit {r['rc']}, {r['stop']}")
                    ok = False
                for e in r["errors"][:5]:
                    print(f"  FAIL: seed {r['seed']}: content error: {e}")
                    ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
