#!/usr/bin/env python3
"""What orvik writes of a passing run, a failing one (the triangle drawn red
by a replacement fragment shader Mesa reads in) and a killed one.

pages: their pages, and a page comparing them with a run on softpipe, as
headless Chromium shows them:
the banner's colour and the plots in the screenshot, every image in the page
loaded, no error logged by the page, the failing run's three images.
junit: their JUnit XML, and a renderer guard's, validated by xmllint against
the schema beside this file, and the cases CI would show.

usage: check_report.py pages|junit ORVIK WORKDIR [DOCS_PNG]
DOCS_PNG: save the passing page's screenshot there, for the README.
"""

import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

WIDTH, HEIGHT = 1100, 1400
BANNER = {"pass": (0x1b, 0x7f, 0x3b), "fail": (0xc6, 0x28, 0x28), "interrupted": (0xd9, 0x7a, 0x00)}
SERIES = (0x1f, 0x5f, 0xbf)  # the plots' line and bars
# The library's fragment shader, byte for byte: Mesa picks a replacement by its SHA-1.
FRAGMENT_SHADER = ("precision mediump float;\nvoid main() {\n"
                   "  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def orvik(args, expect, env=None, what=""):
    run = subprocess.run([ORVIK] + args, capture_output=True, text=True, env={**os.environ, **(env or {})},
                         timeout=300)
    if run.returncode != expect:
        sys.exit(f"FAIL: orvik {' '.join(args)} {what}exited {run.returncode}, not {expect}\n"
                 f"--- stdout:\n{run.stdout}--- stderr:\n{run.stderr}")
    return run


def killed_run(folder):
    """A run killed with SIGKILL once its report holds 20 frames: no summary, maybe a line cut short."""
    os.makedirs(folder, exist_ok=True)
    report = os.path.join(folder, "report.jsonl")
    process = subprocess.Popen([ORVIK, "--verify", "--quiet", "--frames", "1000000", "--fps", "500",
                                "--report", report], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and process.poll() is None:
        if os.path.exists(report) and open(report, "rb").read().count(b'"event":"frame"') >= 20:
            break
        time.sleep(0.05)  # polling the file the run writes: there is no event to wait on
    check(process.poll() is None, f"the run to be killed ended by itself (exit {process.poll()})")
    process.send_signal(signal.SIGKILL)
    process.wait()
    return report


def page_facts(page):
    return page.evaluate("""(() => {
        const box = e => { if (!e) return null; const r = e.getBoundingClientRect();
            return {x: r.x, y: r.y, width: r.width, height: r.height}; };
        return {
            images: [...document.images].map(i => ({alt: i.alt, complete: i.complete, width: i.naturalWidth,
                height: i.naturalHeight})),
            banner: box(document.querySelector('.banner')),
            verdict: document.querySelector('.banner .verdict').textContent,
            plot: box(document.querySelector('svg.frame-time-plot')),
            histogram: box(document.querySelector('svg.histogram')),
            rejected: [...document.querySelectorAll('.rejected img')].map(i => i.alt),
            boxes: document.querySelectorAll('.rejected svg.wrong rect').length,
            failure: (document.querySelector('.rejected p.failure') || {}).textContent,
            thumbnails: document.querySelectorAll('.thumbnail img').length,
            columns: document.querySelectorAll('table.compare thead th').length,
            renderers: [...document.querySelectorAll('table.compare tr')]
                .filter(r => r.querySelector('th').textContent === 'GL_RENDERER')
                .flatMap(r => [...r.querySelectorAll('td')].map(d => [d.textContent, d.classList.contains('differs')])),
            scripts: document.scripts.length,
        };
    })()""")


def check_page(browser, name, path, verdict, docs_png=None):
    page = browser.load(path, WIDTH, HEIGHT)
    facts = page_facts(page)
    png, pixels = page.screenshot(WIDTH, HEIGHT)
    if docs_png:  # the banner, the set-up and the plots, in few colours: small enough to commit
        subprocess.run(["convert", "png:-", "-crop", f"{WIDTH}x1130+0+0", "+repage", "+dither", "-colors", "64",
                        "-strip", "png8:" + docs_png], input=png, check=True)
    check(not page.console_errors(), f"{name}: the page logged errors: {page.console_errors()}")
    check(facts["scripts"] == 0, f"{name}: the page has {facts['scripts']} scripts")
    broken = [i for i in facts["images"] if not i["complete"] or i["width"] == 0]
    check(not broken, f"{name}: images that did not load: {broken}")
    check(facts["verdict"] == verdict.upper(), f"{name}: the banner says {facts['verdict']}, not {verdict.upper()}")
    b = facts["banner"]
    colour = pixels.at(b["x"] + 4, b["y"] + 4)
    check(all(abs(c - w) <= 4 for c, w in zip(colour, BANNER[verdict])),
          f"{name}: the banner's pixels are {colour}, not the {verdict} colour {BANNER[verdict]}")
    if check(facts["plot"] is not None, f"{name}: no frame-time plot"):
        drawn = pixels.count(facts["plot"], SERIES)
        check(drawn >= 20, f"{name}: the frame-time plot has {drawn} pixels of its line's colour: not drawn")
    if check(facts["histogram"] is not None, f"{name}: no histogram"):
        drawn = pixels.count(facts["histogram"], SERIES)
        check(drawn >= 200, f"{name}: the histogram has {drawn} pixels of its bars' colour: not drawn")
    page.close()
    return facts


def red_triangle(work):
    """The environment that has Mesa draw the library's triangle red."""
    shaders = os.path.join(work, "shaders")
    os.makedirs(shaders, exist_ok=True)
    sha = hashlib.sha1(FRAGMENT_SHADER.encode()).hexdigest()
    with open(os.path.join(shaders, f"FS_{sha}.glsl"), "w") as f:
        f.write(FRAGMENT_SHADER.replace("vec4(0.0, 1.0, 0.0, 1.0)", "vec4(1.0, 0.0, 0.0, 1.0)"))
    return {"MESA_SHADER_READ_PATH": shaders}


def runs(work, output, more=()):
    """A passing, a failing and a killed run, each with the output asked for (--html or --junit) in its folder."""
    suffix = ".html" if output == "--html" else ".xml"
    ok, bad = os.path.join(work, "pass"), os.path.join(work, "fail")
    orvik(["--verify", "--quiet", *more, "--out", ok, "--report", ok + "/report.jsonl", output, ok + "/report" + suffix], 0)
    orvik(["--verify", "--quiet", "--out", bad, "--report", bad + "/report.jsonl", output, bad + "/report" + suffix], 1,
          env=red_triangle(work), what="with a red triangle (MESA_SHADER_READ_PATH) ")
    return ok, bad, killed_run(os.path.join(work, "killed"))


def pages(work, docs_png):
    ok, bad, killed = runs(work, "--html", ["--png-every", "50"])
    orvik(["report", killed, "-o", work + "/killed.html"], 0)
    # Two drivers side by side, as two stacks or two driver versions are compared.
    other = os.path.join(work, "softpipe.jsonl")
    orvik(["--verify", "--quiet", "--frames", "20", "--report", other], 0, env={"GALLIUM_DRIVER": "softpipe"})
    orvik(["report", ok + "/report.jsonl", other, bad + "/report.jsonl", killed, "-o", work + "/compare.html"], 0)
    # --html and --junit alone: the report they are made of is temporary, so they do not name it.
    alone = os.path.join(work, "alone")
    os.makedirs(alone)
    orvik(["--quiet", "--frames", "3", "--html", alone + "/run.html", "--junit", alone + "/run.xml"], 0)
    check(sorted(os.listdir(alone)) == ["run.html", "run.xml"], f"--html and --junit alone left {os.listdir(alone)}")
    for name in ("run.html", "run.xml"):
        check(".jsonl" not in open(os.path.join(alone, name)).read(), f"{name} names the temporary report")

    browser = Browser(work)
    try:
        facts = check_page(browser, "passing run", ok + "/report.html", "pass", docs_png)
        check(facts["thumbnails"] == 4, f"passing run: {facts['thumbnails']} thumbnails, not the 4 PNGs written")
        check(all(i["width"] == 480 and i["height"] == 800 for i in facts["images"]),
              f"passing run: thumbnails not of the 480x800 frames: {facts['images']}")

        facts = check_page(browser, "failing run", bad + "/report.html", "fail")
        check(facts["rejected"] == ["observed", "expected", "difference (white: wrong)"],
              f"failing run: the rejected frame's images are {facts['rejected']}")
        check(facts["boxes"] == 3, f"failing run: {facts['boxes']} boxes round the wrong region, not 1 on each of 3 images")
        check((facts["failure"] or "").startswith("frame 1: ") and "pixels wrong in x 120..359, y 202..599" in facts["failure"],
              f"failing run: the page says {facts['failure']!r} of the red triangle")

        check_page(browser, "killed run", work + "/killed.html", "interrupted")

        facts = check_page(browser, "comparison", work + "/compare.html", "fail")
        check(facts["columns"] == 5, f"comparison: {facts['columns']} header cells, not 4 runs and the row names")
        renderers = facts["renderers"]
        check(len(renderers) == 4 and renderers[1][0] == "softpipe" and [d for _, d in renderers] == [False, True, False, False],
              f"comparison: GL_RENDERER is not shown with softpipe's marked as differing: {renderers}")
    finally:
        browser.close()



def validate(schema, *files):
    run = subprocess.run(["xmllint", "--noout", "--schema", schema, *files], capture_output=True, text=True)
    return run.returncode == 0, run.stderr


def cases(xml_file):
    """{suite name: {case name: (outcome element name or None, its message)}}"""
    suites = {}
    for suite in ElementTree.parse(xml_file).getroot().iter("testsuite"):
        found = suites.setdefault(suite.get("name"), {})
        for case in suite.iter("testcase"):
            outcome = next(iter(case), None)
            found[case.get("name")] = (outcome.tag, outcome.get("message")) if outcome is not None else (None, None)
    return suites


def junit(work):
    schema = os.path.join(os.path.dirname(os.path.abspath(__file__)), "junit.xsd")
    ok, bad, killed = runs(work, "--junit", ["--frames", "20"])
    guard = os.path.join(work, "guard.xml")
    orvik(["--quiet", "--expect-renderer", "no renderer is called this", "--junit", guard], 1)
    orvik(["report", killed, "--junit", work + "/killed.xml"], 0)
    orvik(["report", ok + "/report.jsonl", bad + "/report.jsonl", killed, "--junit", work + "/all.xml"], 0)
    files = [ok + "/report.xml", bad + "/report.xml", guard, work + "/killed.xml", work + "/all.xml"]
    valid, why = validate(schema, *files)
    check(valid, "the JUnit XML does not validate against junit.xsd:\n" + why)

    # The schema bites: a case without its name is refused.
    broken = os.path.join(work, "broken.xml")
    with open(broken, "w") as f:
        f.write(open(ok + "/report.xml").read().replace('<testcase name="setup"', "<testcase", 1))
    check(not validate(schema, broken)[0], "xmllint accepted a testcase without a name: the schema checks nothing")

    (passed,) = cases(ok + "/report.xml").values()
    check(all(outcome in (None, "skipped") for outcome, _ in passed.values()), f"passing run: {passed}")
    check(passed.get("frames verified") == (None, None), f"passing run: frames verified is {passed.get('frames verified')}")
    (failed,) = cases(bad + "/report.xml").values()
    outcome, message = failed.get("frame 1", (None, None))
    check(outcome == "failure" and "observed (255,0,0) at (239, 202)" in (message or ""),
          f"failing run: frame 1 is {outcome} {message!r}, not a failure naming the red it observed")
    (guarded,) = cases(guard).values()
    outcome, message = guarded.get("verdict", (None, None))
    check(outcome == "failure" and "--expect-renderer" in (message or ""), f"renderer guard: {guarded}")
    (interrupted,) = cases(work + "/killed.xml").values()
    check(interrupted.get("run completed", (None,))[0] == "error", f"killed run: {interrupted}")
    suites = ElementTree.parse(work + "/all.xml").getroot().findall("testsuite")
    check(len(suites) == 3, f"three runs gave {len(suites)} test suites")

    not_ours = orvik(["report", schema, "--junit", work + "/not-ours.xml"], 2)
    check(len(not_ours.stderr.splitlines()) == 1 and "is not an orvik report" in not_ours.stderr,
          f"a file not ours: stderr {not_ours.stderr!r}, not one line saying so")
    check(not os.path.exists(work + "/not-ours.xml"), "a file not ours still gave JUnit XML")


def main():
    global ORVIK
    if len(sys.argv) < 4 or sys.argv[1] not in ("pages", "junit"):
        sys.exit(__doc__)
    mode, ORVIK, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)  # this check's own folder: nothing from an earlier run counts
    os.makedirs(work)
    if mode == "pages":
        pages(work, sys.argv[4] if len(sys.argv) > 4 else None)
    else:
        junit(work)
    for f in failures:
        print("FAIL:", f)
    if failures:
        sys.exit(1)
    print(f"{mode}: the passing, failing and killed runs' output is as it should be")


if __name__ == "__main__":
    main()
