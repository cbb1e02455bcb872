#!/usr/bin/env python3
"""How fast orvik report reads a long run, and in how much memory: synthetic
reports of 1 M and 10 M frames (written here, removed after), each read into
a page in a 256 MB heap, plain and gzip. Prints a table of the MB/s of report
text read, the peak resident memory of the JVM and the page's size, and
unless --quick writes it into docs/performance.md between its bench:report
markers. Usage: report_read.py BUILD_DIR [--quick] (--quick: 1 M frames only)"""
import gzip
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_benchmarks import PERFORMANCE_DOC, markdown_table, replace_marked  # noqa: E402

HEAP = "-Xmx256m"
SETUP = ('{"event":"setup","surface":"pbuffer 480x800","width":480,"height":800,"frames":%d,"verify":true,'
         '"expect_renderer":null,"command":["orvik","--verify"],"egl":{"vendor":"Mesa Project","version":"1.5"},'
         '"config":{"red":8,"green":8,"blue":8,"alpha":8,"depth":16,"stencil":0},'
         '"gl":{"version":"OpenGL ES 3.2 Mesa","vendor":"Mesa","renderer":"llvmpipe","extensions":"GL_A GL_B"}}\n')
FRAME = '{"event":"frame","frame":%d,"ms":%s,"verdict":"pass","grey":0.%03d,"mismatches":[]}\n'


def write_report(path, frames):
    """A run of this many frames as the host writes it, about 96 bytes a frame; no summary (as if killed)."""
    rng = random.Random(frames)
    times = [repr(round(rng.lognormvariate(0, 0.3) * 1.1, 6)) for _ in range(4096)]
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "wt", encoding="utf-8", newline="\n", **({"compresslevel": 1} if path.endswith(".gz") else {})) as f:
        f.write(SETUP % frames)
        chunk = []
        for n in range(1, frames + 1):
            chunk.append(FRAME % (n, times[n & 4095], n % 1000))
            if len(chunk) == 100_000:
                f.write("".join(chunk))
                chunk.clear()
        f.write("".join(chunk))


def measure(orvik, report, work):
    """Seconds, peak RSS in kB and the page's bytes of orvik report on one file."""
    page = os.path.join(work, "page.html")
    env = dict(os.environ, ORVIK_JAVA_OPTIONS=HEAP)
    start = time.monotonic()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", orvik, "report", report, "-o", page],
                         capture_output=True, text=True, env=env)
    seconds = time.monotonic() - start
    if run.returncode != 0:
        sys.exit(f"orvik report {report} exited {run.returncode}:\n{run.stderr}")
    rss_kb = int(run.stderr.strip().splitlines()[-1])
    return seconds, rss_kb, os.path.getsize(page)


def table(rows):
    return markdown_table(["orvik report, " + HEAP[4:].upper() + "B heap", "text MB", "file MB", "MB/s of text",
                           "peak RSS", "page"], rows)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    orvik = os.path.join(sys.argv[1], "bin", "orvik")
    sizes = [1_000_000] if "--quick" in sys.argv else [1_000_000, 10_000_000]
    work = tempfile.mkdtemp(prefix="report-read-", dir=sys.argv[1])
    try:
        rows = []
        for frames in sizes:
            plain = None
            for suffix in (".jsonl", ".jsonl.gz"):
                report = os.path.join(work, "run" + suffix)
                print(f"bench: writing {frames:,} frames to {report}", file=sys.stderr, flush=True)
                write_report(report, frames)
                on_disk = os.path.getsize(report)
                plain = plain or on_disk  # the rate is of the report's text, plain or gzip
                seconds, rss_kb, page = measure(orvik, report, work)
                rows.append([f"{frames // 1_000_000} M frames, {suffix[1:]}", f"{plain / 1e6:.0f}",
                             f"{on_disk / 1e6:.0f}", f"{plain / 1e6 / seconds:.0f}", f"{rss_kb / 1024:.0f} MB",
                             f"{page / 1024:.0f} kB"])
                os.remove(report)
        print(table(rows), flush=True)
        # A quick run's figures are too rough to keep.
        if "--quick" not in sys.argv:
            replace_marked(PERFORMANCE_DOC, "bench:report", table(rows))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
