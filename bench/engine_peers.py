#!/usr/bin/env python3
"""Whole-process runs of the script engine's driver beside mawk and gawk, in alternating turns.

    bench/engine_peers.py [--runs N] [--quendrix build/bin/quendrix-run] [--only JOB,...]

Jobs (inputs are generated into a temporary folder):
  straight  a 200,001-line script whose lines each run once (Num and String over expressions), and
            the same statements as one awk program;
  oneline   a 20 MB one-line script (Trace of one literal): the driver's time and peak only;
  fields    the field job of bench/engine_fields.cpp over 1,000,000 CSV lines (101 MB): three fields
            of each line into an Output line, and awk -F, '{print $1,$3,$2}'.
Each turn runs every contender of a job once, one after another; the report gives, per contender,
the median and the range of the wall time and of the peak resident size (GNU time's %M), and the
median of the per-turn ratios of the driver to each peer.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def write_inputs(d):
    n = 200000
    with open(os.path.join(d, "straight.txt"), "w", newline="") as f:
        f.write("Num(0,i),String('',s)\r\n")
        for k in range(n):
            f.write("Num(i*3+%d-(i*3+%d)/1000*1000,i),String(Right(s+'ab',4),s)\r\n" % (k, k))
    with open(os.path.join(d, "straight.awk"), "w") as f:
        f.write('BEGIN {\ni = 0; s = ""\n')
        for k in range(n):
            f.write('i = (i*3+%d)%%1000; t = s "ab"; s = substr(t, length(t)-3)\n' % k)
        f.write("print i, s\n}\n")
    with open(os.path.join(d, "oneline.txt"), "w", newline="") as f:
        f.write("Trace('" + "x" * (20 * 1024 * 1024) + "')\r\n")
    with open(os.path.join(d, "source.csv"), "w", newline="") as f:
        for i in range(1000000):
            f.write("%06d,customer %05d,city %02d,2026-12-%02d,%7d.%02d,ordered item number %04d,"
                    "status ok,remarks none\r\n"
                    % (i, i % 50000, i % 97, 1 + i % 28, (i * 7919) % 1000000, i % 100, i % 10000))
    with open(os.path.join(d, "fields.txt"), "w", newline="") as f:
        f.write("Clear\r\nFor !_Eof Do {\r\n"
                "_GetString(',',a),_FindSkip(','),_GetString(',',b),_FindSkip(','),_GetString(',',c)\r\n"
                "Insert(a+','+c+','+b),CRLF,_Next\r\n}\r\n")


def timed(command, out):
    """Wall seconds and peak KB of one command (GNU time), its output into the file out."""
    r = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + command, stdout=open(out, "wb"),
                       stderr=subprocess.PIPE, check=True)
    wall, peak = r.stderr.decode().strip().splitlines()[-1].split()
    return float(wall), int(peak)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--quendrix", default="build/bin/quendrix-run")
    ap.add_argument("--only", default="straight,oneline,fields")
    a = ap.parse_args()
    q = os.path.abspath(a.quendrix)
    d = tempfile.mkdtemp(prefix="engine_peers_")
    try:
        write_inputs(d)
        p = lambda name: os.path.join(d, name)
        jobs = {
            "straight": [("quendrix", [q, p("straight.txt")]),
                         ("mawk", ["mawk", "-f", p("straight.awk")]),
                         ("gawk", ["gawk", "-f", p("straight.awk")])],
            "oneline": [("quendrix", [q, p("oneline.txt")])],
            "fields": [("quendrix", [q, "--source", p("source.csv"), "--write-output", p("q.out"),
                                     p("fields.txt")]),
                       ("mawk", ["mawk", "-F,", "{print $1,$3,$2}", p("source.csv")]),
                       ("gawk", ["gawk", "-F,", "{print $1,$3,$2}", p("source.csv")])],
        }
        for job in a.only.split(","):
            contenders = jobs[job]
            times = {name: [] for name, _ in contenders}
            peaks = {name: [] for name, _ in contenders}
            ratios = {name: [] for name, _ in contenders[1:]}
            for _ in range(a.runs):
                turn = {}
                for name, command in contenders:
                    wall, peak = timed(command, p(name + ".stdout"))
                    times[name].append(wall)
                    peaks[name].append(peak)
                    turn[name] = wall
                for name in ratios:
                    ratios[name].append(turn["quendrix"] / turn[name] if turn[name] > 0 else float("inf"))
            print("%s (%d alternating runs)" % (job, a.runs))
            for name, _ in contenders:
                t, m = times[name], peaks[name]
                print("  %-9s time median %.2f s (%.2f-%.2f)  peak median %.1f MB (%.1f-%.1f)" % (
                    name, statistics.median(t), min(t), max(t), statistics.median(m) / 1024,
                    min(m) / 1024, max(m) / 1024))
            for name, r in ratios.items():
                print("  quendrix/%s time: median %.2f (%.2f-%.2f)" % (name, statistics.median(r), min(r), max(r)))
            sys.stdout.flush()
    finally:
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
