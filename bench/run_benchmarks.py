#!/usr/bin/env python3
"""Runs every benchmark of a build side by side and prints one table.
Usage: run_benchmarks.py BUILD_DIR [--quick]"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from object_instructions import self_cost  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def progress(text):
    print("bench: " + text, file=sys.stderr, flush=True)


def run(cmd, env=None, **kwargs):
    full_env = dict(os.environ, MESA_SHADER_CACHE_DISABLE="true", **(env or {}))
    return subprocess.run(cmd, env=full_env, check=True, capture_output=True, text=True, **kwargs).stdout


def gl_frames(build, repetitions):
    """Median counters of the alternating checked/bare benchmark, by size."""
    progress("checked against bare frames on llvmpipe")
    out = run([f"{build}/bin/gl_frame_bench", "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.5"],
              env={"GALLIUM_DRIVER": "llvmpipe"})
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            size = b["run_name"].split("/", 1)[1].rsplit("/", 1)[0].replace("/", "x")
            runs.setdefault(size, []).append(b)
    return {size: {key: statistics.median(b[key] for b in bs) for key in ("checked_us", "bare_us",
                                                                          "checked_over_bare")}
            for size, bs in runs.items()}


def noop_frame_ns(build):
    progress("renderFrame on the no-op GL")
    out = run([f"{build}/bin/noop_frame_bench", "--benchmark_format=json", "--benchmark_repetitions=5",
               "--benchmark_report_aggregates_only=true"])
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            return b["real_time"]
    raise RuntimeError("noop_frame_bench reported no median")


def instructions_per_frame(build, frames=10000):
    progress("instructions per frame in liborvikjni.so (callgrind)")
    counts = []
    with tempfile.TemporaryDirectory() as scratch:
        for n in (frames, 2 * frames):
            profile = os.path.join(scratch, f"callgrind.{n}")
            run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                 f"{build}/bin/frame_loop", str(n)])
            counts.append(self_cost(profile, "liborvikjni.so"))
    return (counts[1] - counts[0]) / frames


def jni(build):
    progress("JNI: step() against renderFrame() and an empty native method")
    classpath = f"{build}/java/orvik-bench.jar:{build}/java/orvik-host.jar"
    out = run(["java", f"-Djava.library.path={build}/bench/jni:{build}/lib", "-cp", classpath,
               "com.quendar.orvik.bench.JniBench"])
    return json.loads(out.strip().splitlines()[-1])


def host_fps(rounds, frames):
    """Median frames/s of headless runs at 480x800 without and with --verify, alternating."""
    progress(f"host frames/s with and without --verify ({rounds} rounds of {frames} frames)")
    fps = {False: [], True: []}
    for _ in range(rounds):
        for verify in (False, True):
            cmd = [f"{ROOT}/orvik", "--quiet", "--size", "480x800", "--frames", str(frames)]
            if verify:
                cmd.append("--verify")
            result = subprocess.run(cmd, capture_output=True, text=True,
                                    env=dict(os.environ, GALLIUM_DRIVER="llvmpipe"))
            match = re.search(r"([0-9.]+) frames/s", result.stdout + result.stderr)
            if result.returncode != 0 or not match:
                raise RuntimeError(f"host run failed ({result.returncode}): {result.stderr[-500:]}")
            fps[verify].append(float(match.group(1)))
    return statistics.median(fps[False]), statistics.median(fps[True])


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])

    gl = gl_frames(build, 3 if quick else 10)
    noop_ns = noop_frame_ns(build)
    instructions = instructions_per_frame(build)
    calls = jni(build)
    plain, verified = host_fps(2 if quick else 5, 500 if quick else 2000)

    step_overhead = calls["step_ns"] - calls["native_frame_ns"]
    rows = []
    for size, goal in (("480x800", "<= 1.02"), ("64x64", "")):
        g = gl[size]
        rows.append((f"checked/bare frame, llvmpipe {size} ({g['checked_us']:.0f} / {g['bare_us']:.0f} us)",
                     "%.3f" % g["checked_over_bare"], goal))
    rows += [
        ("renderFrame() on the no-op GL", "%.1f ns" % noop_ns, ""),
        ("instructions per frame in liborvikjni.so", "%.1f" % instructions, "<= 100"),
        ("step() from Java", "%.1f ns" % calls["step_ns"], ""),
        ("renderFrame() from a native loop", "%.1f ns" % calls["native_frame_ns"], ""),
        ("renderFrame() through a native method of our own", "%.1f ns" % calls["own_native_frame_ns"], ""),
        ("empty static native method", "%.1f ns" % calls["empty_native_ns"], ""),
        ("JNI overhead of step(), in empty native calls", "%.2f" % (step_overhead / calls["empty_native_ns"]),
         "<= 1.2"),
        ("host frames/s 480x800 without --verify", "%.0f" % plain, ""),
        ("host frames/s 480x800 with --verify", "%.0f" % verified, ""),
        ("host with/without --verify", "%.3f" % (verified / plain), ">= 0.9"),
    ]
    width = max(len(r[0]) for r in rows)
    print(f"| {'measure'.ljust(width)} | value | goal |")
    print(f"|{'-' * (width + 2)}|---|---|")
    for name, value, goal in rows:
        print(f"| {name.ljust(width)} | {value} | {goal} |")


if __name__ == "__main__":
    main()
