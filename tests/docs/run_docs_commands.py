#!/usr/bin/env python3
"""Every shell block of the README and docs/*.md runs as written, each in a
folder of its own holding ./orvik and the build, and none fails. A block the
line before marks "<!-- not run by the docs test: WHY -->" is left out: one
that builds, installs, or needs a display or a compositor.
Arguments: the source tree, the build folder."""
import pathlib
import re
import subprocess
import sys
import tempfile

source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
BLOCK = re.compile(r"(<!-- not run by the docs test: [^>]*-->\n)?```sh\n(.*?)```", re.S)
pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
ran = left = 0
failed = []
for page in pages:
    text = page.read_text(encoding="utf-8")
    for m in BLOCK.finditer(text):
        line = text.count("\n", 0, m.start(2))
        where = f"{page.relative_to(source)}:{line}"
        if m.group(1):
            left += 1
            continue
        with tempfile.TemporaryDirectory() as folder:
            work = pathlib.Path(folder)
            (work / "orvik").symlink_to(source / "orvik")
            (work / "build").mkdir()
            (work / "build" / "default").symlink_to(build)
            run = subprocess.run(["bash", "-e", "-c", m.group(2)], cwd=work, capture_output=True, text=True,
                                 timeout=600)
            ran += 1
            if run.returncode != 0:
                failed.append(f"{where}: exit {run.returncode}\n{m.group(2)}--- stderr:\n"
                              + "\n".join(run.stderr.splitlines()[-5:]))
for f in failed:
    print("FAIL: " + f, file=sys.stderr)
print(f"docs: {ran} blocks ran, {len(failed)} failed, {left} marked as not run here")
sys.exit(1 if failed or ran == 0 else 0)
