#!/usr/bin/env python3
"""Kills the whole-book bot again and again on one data folder and checks that nothing was paid,
charged or answered twice and nothing earned was lost.

The game (inkvale --book) plays through the home screen on one data folder. Each run is killed
with SIGKILL: at a random moment, or inside a save (INKVALE_TEST_KILL_AFTER_COMMITS=N makes the
game raise SIGKILL right after its N-th durable commit). It is restarted on the same folder
until the kills are done, then runs to the end of the book (or the time given runs out).

From the game's log lines over all runs:
  - "CM: applied ID CURRENCY AMOUNT balance B": every change of a balance, after its write;
    an id (book, episode, element) may be applied once only (duplicates), and each currency's
    balances must follow on from each other across restarts: a balance that falls back after a
    restart lost a payout or gave back a charge (lost).
  - "Reader: resolved element E node N of episode C as pass P", written after the save that
    names the next element: a pass resolved twice is a choice applied twice; after a resume the
    first element resolved must be the one the resume showed (nothing the player did not reach).
  - "Reader: resuming at ... after pass P": the position never falls behind the last pass saved.

  crash_restart.py --inkvale BIN --book Velmora --kills 30 --seconds 110
"""

import argparse
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

APPLIED = re.compile(r"CM: applied (\S+) (\w+) (-?\d+) balance (-?\d+)")
RESOLVED = re.compile(r"Reader: resolved element (-?\d+) node (-?\d+) of episode (-?\d+) as pass (\d+)")
RESUMED = re.compile(r"Reader: resuming at element (-?\d+) node (-?\d+) of episode (-?\d+) after pass (\d+)")
STARTED = re.compile(r"Reader: starting episode (-?\d+) after pass (\d+)")
BALANCES = re.compile(r"(\w+) (\d+)")


def run_once(args, data, kill_after_commits, kill_after_seconds):
    cmd = [args.inkvale, "--headless", "--autoplay", "--book", args.book, "--seed",
           str(args.seed), "--data-dir", data, "--log-level", "log"]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software",
               SDL_AUDIODRIVER="dummy")
    env.pop("INKVALE_TEST_KILL_AFTER_COMMITS", None)
    if kill_after_commits:
        env["INKVALE_TEST_KILL_AFTER_COMMITS"] = str(kill_after_commits)
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            errors="replace", env=env)
    timer = None
    if kill_after_seconds:
        timer = threading.Timer(kill_after_seconds, lambda: proc.send_signal(signal.SIGKILL))
        timer.start()
    try:
        out, err = proc.communicate(timeout=args.run_timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
    if timer:
        timer.cancel()
    return proc.returncode, out, err


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inkvale", required=True)
    ap.add_argument("--book", default="Velmora")
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--kills", type=int, default=30)
    ap.add_argument("--seconds", type=float, default=110, help="time for the whole test")
    ap.add_argument("--run-timeout", type=float, default=300)
    ap.add_argument("--random-seed", type=int, default=20)
    args = ap.parse_args()
    rnd = random.Random(args.random_seed)

    start = time.monotonic()
    kills = in_save = restarts = 0
    events = []  # (run, line) in order
    finished = False
    final_balances = None
    problems = []
    with tempfile.TemporaryDirectory(prefix="inkvale-crash-") as data:
        run = 0
        while True:
            left = args.seconds - (time.monotonic() - start)
            killing = kills < args.kills and left > 5
            commits = seconds = None
            if killing:
                if rnd.random() < 0.5:
                    commits = rnd.randint(1, 25)
                else:
                    seconds = rnd.uniform(0.05, 0.6)
            rc, out, err = run_once(args, data, commits, seconds)
            for line in err.splitlines():
                if "CM: applied" in line or "Reader: " in line:
                    events.append((run, line))
            run += 1
            if rc == -signal.SIGKILL:
                kills += 1
                in_save += 1 if commits else 0
                restarts += 1
                continue
            if rc == 0:
                finished = "(stopped: end of episode 5)" in out
                lines = out.splitlines()
                if lines:
                    final_balances = dict((k, int(v)) for k, v in BALANCES.findall(lines[-1]))
                break
            problems.append(f"run {run} ended with exit {rc}: " +
                            (out.splitlines() or ["(no output)"])[-1])
            for l in [l for l in err.splitlines() if l.startswith("[error]")][:10]:
                problems.append("  " + l)
            break

    # The ledger.
    seen_ids = {}
    payouts = charges = duplicates = lost = unlogged = 0
    balance = {}
    last_run = {}
    for run, line in events:
        m = APPLIED.search(line)
        if not m:
            continue
        tid, cur, amount, after = m.group(1), m.group(2), int(m.group(3)), int(m.group(4))
        before = after - amount
        if cur in balance and before != balance[cur]:
            if before < balance[cur]:
                lost += 1
                problems.append(f"run {run}: {cur} {balance[cur]} fell back to {before} ({line.strip()})")
            elif last_run.get(cur) == run:
                problems.append(f"run {run}: {cur} jumped from {balance[cur]} to {before} within a run")
            else:
                unlogged += 1  # applied right at a kill, before its line was written
        balance[cur] = after
        last_run[cur] = run
        if tid != "-":
            seen_ids[tid] = seen_ids.get(tid, 0) + 1
            if seen_ids[tid] == 2:
                duplicates += 1
                problems.append(f"run {run}: {tid} applied a second time")
            if seen_ids[tid] == 1:
                if amount >= 0:
                    payouts += 1
                else:
                    charges += 1
    if final_balances:
        for cur, value in final_balances.items():
            key = {"diamonds": "diamond", "coins": "coin", "tickets": "ticket"}.get(cur, cur)
            if key in balance and value < balance[key]:
                lost += 1
                problems.append(f"the end: {key} {value}, below the last balance {balance[key]}")

    # The reading position. After a resume the element shown plays (a condition may pass it by
    # for the next one), so the first element resolved is never the one answered before the
    # kill, and its pass follows on from the saved one.
    passes = set()
    twice = behind = unreached = 0
    last_pass = 0
    last_node = None
    resumed = None  # (node, pass) of the resume waiting for its first resolution
    for run, line in events:
        m = RESOLVED.search(line)
        if m:
            node, p = int(m.group(2)), int(m.group(4))
            if p in passes:
                twice += 1
                problems.append(f"run {run}: pass {p} resolved again ({line.strip()})")
            passes.add(p)
            if resumed is not None and (node == last_node or p != resumed[1] + 1):
                unreached += 1
                problems.append(f"run {run}: resumed at node {resumed[0]} after pass "
                                f"{resumed[1]}, then resolved node {node} as pass {p}")
            resumed = None
            last_pass = max(last_pass, p)
            last_node = node
            continue
        m = RESUMED.search(line) or STARTED.search(line)
        if m:
            after = int(m.groups()[-1])
            if after < last_pass:
                behind += 1
                problems.append(f"run {run}: resumed after pass {after}, behind pass {last_pass}")
            last_pass = max(last_pass, after)
            resumed = (int(m.group(2)), after) if m.re is RESUMED else None

    seconds = time.monotonic() - start
    print(f"kills {kills} ({in_save} inside a save), restarts {restarts}, payouts {payouts}, "
          f"charges {charges}, duplicates {duplicates}, lost {lost}; passes {len(passes)}, "
          f"resolved twice {twice}, fell behind {behind}, unreached {unreached}, "
          f"applied at a kill {unlogged}; book finished: {finished}; {seconds:.1f} s")
    if kills < args.kills:
        problems.append(f"only {kills} kills (at least {args.kills} wanted)")
    if not (payouts + charges):
        problems.append("no payout or charge was seen")
    for p in problems:
        print(p)
    return 0 if not problems else 1


if __name__ == "__main__":
    sys.exit(main())
