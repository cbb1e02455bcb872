#!/usr/bin/env python3
"""Runs every benchmark of a build side by side and prints its tables, with a
column per GL stack this machine has; a full run also writes them into
docs/performance.md. Usage: run_benchmarks.py BUILD_DIR [--quick]
(--stack NAME measures one stack and prints its figures as JSON; --cross-presets
names the emulated builds it measures too.)"""
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from object_instructions import self_cost  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = ("480x800", "64x64")
# The emulated builds, the presets with a cross toolchain: each a row of its
# own beside the host's figures.
with open(os.path.join(ROOT, "CMakePresets.json")) as presets_file:
    ARM_PRESETS = [p["name"] for p in json.load(presets_file)["configurePresets"] if "toolchainFile" in p]


def build_facts(build, name):
    """NAME=VALUE lines of a file the build wrote (architecture.properties), as a dict."""
    with open(os.path.join(build, name)) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def read_stacks(build):
    """gl/stacks.json for the architecture BUILD is for: each stack's
    environment, what it needs (package, file) and its vtest server command
    and environment, in the file's order."""
    built = build_facts(build, "architecture.properties")
    arch = built["debian"]
    with open(os.path.join(ROOT, "gl/stacks.json")) as f:
        table = json.load(f)
    stacks = {}
    for entry in table["stacks"]:
        if arch not in entry.get("architectures", [arch]):
            continue
        s = {"env": {}, "needs": [], "server": None, "server-env": {}}
        # The architecture's own facts go onto the stack's: its env, server-env
        # and needs add to them, the others replace them.
        for facts in (entry, entry.get("by-architecture", {}).get(arch, {})):
            for key in ("env", "server-env"):
                s[key].update({n: v.replace("{multiarch}", built["multiarch"]) for n, v in facts.get(key, {}).items()})
            s["needs"] += [[n["package"], n["file"].replace("{multiarch}", built["multiarch"])]
                           for n in facts.get("needs", [])]
            if "server" in facts:
                s["server"] = [a.replace("{multiarch}", built["multiarch"]) for a in facts["server"]]
            if "no-wayland" in facts:
                s["no-wayland"] = facts["no-wayland"]
        stacks[entry["name"]] = s
    return stacks


# The host build's stacks, read in main() from the build measured.
STACKS = {}
VTEST_SOCKET = "/tmp/.virgl_test"


def progress(text):
    print("bench: " + text, file=sys.stderr, flush=True)


def stack_env(stack):
    env = dict(os.environ, MESA_SHADER_CACHE_DISABLE="true")
    env.update(STACKS[stack]["env"])
    return env


def run(cmd, env=None, **kwargs):
    full_env = dict(os.environ, MESA_SHADER_CACHE_DISABLE="true")
    full_env.update(env or {})
    return subprocess.run(cmd, env=full_env, check=True, capture_output=True, text=True, **kwargs).stdout


def fps_of(cmd, env):
    """A run's frames/s, as it prints them."""
    result = subprocess.run(cmd, env=env, capture_output=True, text=True)
    match = re.search(r"([0-9.]+) frames/s", result.stdout)
    if result.returncode != 0 or not match:
        raise RuntimeError(f"{' '.join(cmd)} failed ({result.returncode}): {(result.stdout + result.stderr)[-400:]}")
    return float(match.group(1))


# --verify's read plans (host --reads), each with the native loop's bare read
# (bare_reads.h) that reads the same rows of the same frames and nothing more.
PLANS = {"bands": "eighths", "whole": "whole8"}
# The bare reads measured in turns: the plans', and the two rows about the
# triangle's base that --verify read until it read every pixel within 8
# frames, which cost what one pixel costs.
BARE_READS = {"eighths": "an eighth of the rows each frame", "whole8": "the whole frame every 8th frame",
              "band": "two rows, the old --verify's band"}

# Programs measured side by side take turns of this long on the machine. Its
# speed moves by a quarter or more within seconds, from work that is not
# ours; in turns this short every program of a round meets the same ups and
# downs, which runs one after another do not. Longer turns for slow frames
# (8 of softpipe's) spread its rounds twice as far.
TURN_SECONDS = 0.02
# Past the frame a turn ends in, a program's frames run till SIGTERM comes.
UNTIL_STOPPED = "100000000"


def gl_frames(build, env, repetitions):
    """Median counters of the alternating checked/bare benchmark, by size."""
    out = run([f"{build}/bin/gl_frame_bench", "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.3"], env=env)
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            size = b["run_name"].split("/", 1)[1].rsplit("/", 1)[0].replace("/", "x")
            runs.setdefault(size, []).append(b)
    return {size: statistics.median(b["checked_over_bare"] for b in bs) for size, bs in runs.items()}


def stopped(pid):
    """Whether the process is stopped by a signal (its state in /proc)."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def in_turns(build, kinds, env, seconds):
    """Runs every program of kinds (name: (command, whether it is the host))
    at once, in turns of TURN_SECONDS each until each has had `seconds`, then
    stops them all with SIGTERM after the frame they draw. Each is started
    stopped, so none runs outside its turns, and each has its frames timed
    from swap to swap by the build's libswaptimes.so, so that what a program
    does between two frames counts as it does for the others. Returns, by
    name, its frames/s over the time its frames took. A frame that a turn's
    end cut into lasts the other programs' turns as well: it is left out of
    the frames/s, and is one frame in a turn's many."""
    scratch = tempfile.mkdtemp(prefix="orvik-bench-")
    procs = {}
    try:
        for name, (cmd, host) in kinds.items():
            out = os.path.join(scratch, name)
            full = ["sh", "-c", 'kill -STOP $$; exec "$@"', "sh"] + cmd
            timed = dict(env, ORVIK_SWAP_TIMES=out,
                         LD_PRELOAD=" ".join(filter(None, [f"{build}/bench/libswaptimes.so", env.get("LD_PRELOAD")])))
            procs[name] = subprocess.Popen(full, env=timed, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                           start_new_session=True)
        for p in procs.values():
            while not stopped(p.pid):
                time.sleep(0.001)
        ran = dict.fromkeys(procs, 0.0)
        while min(ran.values()) < seconds:
            for name, p in procs.items():
                begin = time.monotonic()
                os.killpg(p.pid, signal.SIGCONT)
                time.sleep(TURN_SECONDS)
                os.killpg(p.pid, signal.SIGSTOP)
                ran[name] += time.monotonic() - begin
                if p.poll() is not None:
                    raise RuntimeError(f"{' '.join(kinds[name][0])} ended before its time ({p.returncode}): "
                                       f"{p.stderr.read()[-400:]}")
        for p in procs.values():
            os.killpg(p.pid, signal.SIGTERM)
            os.killpg(p.pid, signal.SIGCONT)
        cut = TURN_SECONDS * (len(kinds) - 1) / 2
        figures = {}
        for name, p in procs.items():
            err = p.communicate()[1]
            cmd, host = kinds[name]
            # The host ends on SIGTERM as its --help says, 143.
            if p.returncode != (143 if host else 0):
                raise RuntimeError(f"{' '.join(cmd)} failed ({p.returncode}): {err[-400:]}")
            with open(os.path.join(scratch, name)) as f:
                ms = [float(line) for line in f]
            whole = [m for m in ms if m < cut * 1000]
            if len(whole) < 10:
                raise RuntimeError(f"{' '.join(cmd)} drew {len(whole)} whole frames in its turns")
            figures[name] = len(whole) / sum(whole) * 1000
        return figures
    finally:
        for p in procs.values():
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        shutil.rmtree(scratch)


def host_and_native(build, env, size, rounds, seconds):
    """Frames/s of the native loop (glFinish, and each bare read), the JVM
    loop, the host without --verify, with it (its own plan, each plan, its
    own plan with --full-check 8, and with --gl-debug), none with a report, side by side in
    turns, each for `seconds`, in each of the rounds; medians of each and of
    the ratios within a round."""
    native = [f"{build}/bin/native_loop", "--size", size, "--frames", UNTIL_STOPPED]
    host = [f"{build}/bin/orvik", "--quiet", "--size", size, "--frames", UNTIL_STOPPED]
    kinds = {"native": (native, False), "jvm eighths": (jvm_loop(build, size), False),
             "plain": (host + ["--no-verify"], True), "verify": (host, True),
             "full check": (host + ["--full-check", "8"], True), "gl debug": (host + ["--gl-debug"], True)}
    for read in BARE_READS:
        kinds[read] = (native + ["--read", read], False)
    for plan in PLANS:
        kinds["verify " + plan] = (host + ["--reads", plan], True)
    fps = {k: [] for k in kinds}
    order = list(kinds)
    for r in range(rounds):
        # A program's place in the turns moves it by a few hundredths, the
        # same place round after round: each round starts at another.
        shift = r * len(order) // rounds
        turns = {k: kinds[k] for k in order[shift:] + order[:shift]}
        for kind, f in in_turns(build, turns, env, seconds).items():
            fps[kind].append(f)
    med = {k: statistics.median(v) for k, v in fps.items()}

    def ratio(a, b):
        return statistics.median(x / y for x, y in zip(fps[a], fps[b]))

    # The limit is the plan whose bare read has the best median: each round's
    # best would be the luckiest of two noisy figures, above what either keeps.
    limit = max(PLANS, key=lambda plan: med[PLANS[plan]])
    med["limit plan"] = limit
    fps["limit"] = fps[PLANS[limit]]
    for verify in ["verify"] + ["verify " + plan for plan in PLANS]:
        med[verify + "/plain"] = ratio(verify, "plain")
        med[verify + "/limit"] = ratio(verify, "limit")
        med[verify + "/band"] = ratio(verify, "band")
    for plan, read in PLANS.items():
        med[f"verify {plan}/{read}"] = ratio("verify " + plan, read)
        med[read + "/native"] = ratio(read, "native")
    med["limit/native"] = ratio("limit", "native")
    med["verify/plain spread"] = spread([v / p for v, p in zip(fps["verify"], fps["plain"])])
    med["verify/limit spread"] = spread([v / b for v, b in zip(fps["verify"], fps["limit"])])
    med["full check/verify"] = ratio("full check", "verify")
    med["gl debug/verify"] = ratio("gl debug", "verify")
    med["plain/native"] = ratio("plain", "native")
    # What the JVM and its crossings cost alone, and the host's own work beside them.
    med["jvm/native eighths"] = ratio("jvm eighths", "eighths")
    med["verify bands/jvm eighths"] = ratio("verify bands", "jvm eighths")
    return med


def jvm_loop(build, size):
    """The native loop's frames, each read an eighth of the rows as the
    host's bands, each step a native call from Java as the host makes them,
    with the host's JIT: the JVM's own cost."""
    return ["java", "-Xrs", "-XX:TieredStopAtLevel=1", f"-Djava.library.path={build}/lib:{build}/bench", "-cp",
            f"{build}/java/orvik-bench.jar:{build}/java/orvik-host.jar", "com.quendar.orvik.bench.JvmLoop",
            "--size", size]


def default_plan(build, env):
    """The read plan the host picks for this GL by itself, as its summary names it."""
    out = run([f"{build}/bin/orvik", "--quiet", "--size", "64x64", "--frames", "8"], env=env)
    match = re.search(r"\(--reads (\w+)\)", out)
    if not match:
        raise RuntimeError(f"orvik's summary names no read plan: {out[-400:]}")
    return match.group(1)


def spread(values):
    """The lowest and highest of a ratio's rounds, to say how noisy the run was."""
    return "%.2f-%.2f" % (min(values), max(values))


def start_up(build, env, runs):
    """hyperfine's median wall time of one frame from the host, the native loop and the JVM's floor
    (OneFrame: the host's natives, one frame and exit, with an archive of its own), run in turns."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "hyperfine.json")
        subprocess.run(["hyperfine", "-N", "--warmup", "3", "--runs", str(runs), "--export-json", out,
                        f"{build}/bin/orvik --frames 1 --quiet", f"{build}/bin/native_loop --frames 1",
                        f"java @{build}/bench/one_frame.args"],
                       env=env, check=True, capture_output=True)
        with open(out) as f:
            results = json.load(f)["results"]
    return results[0]["median"], results[1]["median"], results[2]["median"]


def emulator(preset):
    """The qemu program an ARM preset's build runs its programs with, or None where it is not built here."""
    cache = os.path.join(ROOT, "build", preset, "CMakeCache.txt")
    if not os.path.exists(cache):
        return None
    with open(cache) as f:
        return next((line.split("=", 1)[1].strip() for line in f if line.startswith("CROSS_QEMU:")), None)


def arm_fps(preset, stack, frames=100):
    """An ARM preset's native loop under qemu at 480x800; None where this stack has no such build here."""
    build = os.path.join(ROOT, "build", preset)
    program = os.path.join(build, "bin/native_loop")
    qemu = emulator(preset)
    if qemu is None or not os.path.exists(program):
        return None
    arm = read_stacks(build).get(stack)
    if arm is None or missing(arm):
        return None
    env = dict(os.environ, MESA_SHADER_CACHE_DISABLE="true")
    env.update(arm["env"])
    try:
        return fps_of([qemu, program, "--frames", str(frames)], env)
    except RuntimeError:
        return None


def lifecycle_cycles(build, env, cycles):
    """The host's pause/resume cycle at 64x64 with a fixed Java heap: its time (context and surface destroyed and
    made anew, init) and the resident memory's growth per cycle after the first tenth, as its summary gives them."""
    env = dict(env, ORVIK_JAVA_OPTIONS="-Xms64m -Xmx64m -XX:+AlwaysPreTouch")
    result = subprocess.run([f"{build}/bin/orvik", "--quiet", "--no-verify", "--size", "64x64", "--lifecycle", f"soak:{cycles}"],
                            env=env, capture_output=True, text=True)
    match = re.search(r"pause/resume: [0-9]+ cycles, ([0-9.]+) ms each; resident memory ([-+][0-9.]+) kB per cycle",
                      result.stdout)
    if result.returncode != 0 or not match:
        raise RuntimeError(f"lifecycle run failed ({result.returncode}): {result.stderr[-500:]}")
    return float(match.group(1)), float(match.group(2))


def wayland_fps(build, stack, env, frames):
    """Frames/s at 480x800 in a window on a headless weston of its own (pixman, a 640x480 output), at swap
    interval 1 (the compositor's frame callbacks) and 0 (--fps past any rate); None where the stack cannot."""
    if "no-wayland" in STACKS[stack] or shutil.which("weston") is None:
        return None
    with tempfile.TemporaryDirectory() as runtime:  # mode 700, as XDG_RUNTIME_DIR must be
        socket = "orvik-bench"
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
                                   f"--socket={socket}", "--width=640", "--height=480"],
                                  env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            deadline = time.monotonic() + 10
            while not os.path.exists(os.path.join(runtime, socket)):
                if weston.poll() is not None or time.monotonic() > deadline:
                    return None
                time.sleep(0.05)
            env = dict(env, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket)
            host = [f"{build}/bin/orvik", "--wayland", "--quiet", "--no-verify", "--frames", str(frames)]
            return {"1": fps_of(host, env), "0": fps_of(host + ["--fps", "100000"], env)}
        finally:
            os.killpg(weston.pid, 15)
            weston.wait()


def missing(stack):
    """The first package a stack needs whose file is not there, or None."""
    return next((package for package, path in stack["needs"] if not os.path.exists(path)), None)


def unavailable(build, stack, env):
    """Why this stack cannot run here, or None when one frame draws."""
    result = subprocess.run([f"{build}/bin/native_loop", "--frames", "1"], env=env, capture_output=True, text=True)
    if result.returncode == 0:
        return None
    return (result.stderr.strip().splitlines() or [f"exit {result.returncode}"])[-1]


def measure_stack(build, stack, quick):
    env = stack_env(stack)
    package = missing(STACKS[stack])
    why = f"{package} is not installed" if package else unavailable(build, stack, env)
    if why:
        return {"unavailable": why}
    progress(f"{stack}: checked against bare frames")
    figures = {"checked/bare": gl_frames(build, env, 3 if quick else 7), "plan": default_plan(build, env)}
    for size in SIZES:
        progress(f"{stack}: host, host --verify with each read plan and the native loop's reads at {size}")
        figures[size] = host_and_native(build, env, size, 2 if quick else 5, 0.5 if quick else 1.5)
    progress(f"{stack}: start-up (hyperfine)")
    figures["start-up"] = start_up(build, env, 10 if quick else 40)
    progress(f"{stack}: pause/resume cycles")
    figures["lifecycle"] = lifecycle_cycles(build, env, 50 if quick else 300)
    progress(f"{stack}: in a window on a headless weston")
    figures["wayland"] = wayland_fps(build, stack, env, 100 if quick else 300)
    for preset in ARM_PRESETS:
        progress(f"{stack}: {preset} under qemu")
        figures[preset] = arm_fps(preset, stack)
    return figures


def measure_served(build, stack, quick):
    """Inside a mount namespace whose /tmp is its own: the stack's vtest server, then its figures."""
    server_env = dict(os.environ)
    server_env.update(STACKS[stack]["server-env"])
    server = subprocess.Popen(STACKS[stack]["server"], env=server_env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists(VTEST_SOCKET):
            if server.poll() is not None or time.monotonic() > deadline:
                return {"unavailable": "its vtest server did not start"}
            time.sleep(0.05)
        return measure_stack(build, stack, quick)
    finally:
        server.terminate()
        server.wait()


def stack_figures(build, stack, quick):
    """One stack's figures, measured in a process of its own (a stack is chosen per process)."""
    cmd = [sys.executable, os.path.abspath(__file__), build, "--stack", stack] + (["--quick"] if quick else [])
    if STACKS[stack]["server"]:
        # The client's socket path is built in and machine-wide: a server of
        # our own goes in a mount namespace with a /tmp of its own, which
        # keeps the checkout and the build in sight.
        if missing(STACKS[stack]):
            return {"unavailable": f"{missing(STACKS[stack])} is not installed"}
        cmd = [os.path.join(ROOT, "tests/support/private_tmp.sh"), ROOT, build, "--"] + cmd
    result = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    if result.returncode == 77:
        return {"unavailable": "a private vtest server needs root (a mount namespace of its own)"}
    if result.returncode != 0:
        return {"unavailable": f"its benchmarks failed (exit {result.returncode})"}
    return json.loads(result.stdout)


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


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    if "--cross-presets" in sys.argv:
        print(" ".join(ARM_PRESETS))
        return
    STACKS.update(read_stacks(os.path.abspath(args[0])) if args else {})
    if "--stack" in sys.argv:
        build, stack = os.path.abspath(args[0]), args[1]
        served = STACKS[stack]["server"] is not None
        figures = measure_served(build, stack, quick) if served else measure_stack(build, stack, quick)
        print(json.dumps(figures))
        return
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])

    load_before = os.getloadavg()
    stacks = {s: stack_figures(build, s, quick) for s in STACKS}
    noop_ns = noop_frame_ns(build)
    instructions = instructions_per_frame(build)
    calls = jni(build)
    blocks = {
        "bench:stacks": stack_table(stacks),
        "bench:library": library_table(noop_ns, instructions, calls),
        "bench:machine": machine(load_before, os.getloadavg()),
    }
    # Printed first, so that a file that cannot take them loses no figures.
    print("\n\n".join(blocks.values()))
    # A quick run's figures are too rough to keep.
    if not quick:
        for name, text in blocks.items():
            replace_marked(PERFORMANCE_DOC, name, text)
        progress(f"tables written into {os.path.relpath(PERFORMANCE_DOC)}")


PERFORMANCE_DOC = os.path.join(ROOT, "docs/performance.md")


def replace_marked(path, name, text):
    """Puts text between the lines <!-- NAME --> and <!-- /NAME --> of a
    Markdown file in place of what stood there, keeping the rest. The file is
    written under a temporary name beside it, then renamed."""
    with open(path) as f:
        lines = f.read().split("\n")
    begin, end = f"<!-- {name} -->", f"<!-- /{name} -->"
    if lines.count(begin) != 1 or lines.count(end) != 1 or lines.index(begin) > lines.index(end):
        raise SystemExit(f"bench: {path} has no single block {begin} ... {end}")
    lines[lines.index(begin) + 1:lines.index(end)] = [text]
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile("w", dir=folder, prefix=".bench-", delete=False) as tmp:
        try:
            tmp.write("\n".join(lines))
            tmp.close()
            os.chmod(tmp.name, os.stat(path).st_mode)
            os.replace(tmp.name, path)
        except BaseException:
            os.unlink(tmp.name)
            raise


def markdown_table(header, rows):
    table = [header] + rows
    widths = [max(len(r[i]) for r in table) for i in range(len(header))]
    lines = ["| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |" for r in table]
    lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(lines)


def machine(load_before, load_after):
    """What the figures were measured on, and how busy it was with other work."""
    with open("/proc/cpuinfo") as f:
        cpu = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "unknown CPU")
    with open("/proc/meminfo") as f:
        memory_kib = int(next(line.split()[1] for line in f if line.startswith("MemTotal:")))
    with open("/etc/debian_version") as f:
        debian = f.read().strip()
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    mesa = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", f"libgl1-mesa-dri:{arch}"],
                          capture_output=True, text=True).stdout.strip() or "unknown"
    return (f"Measured on {os.cpu_count()} cores of {cpu}, {memory_kib / 1024 ** 2:.0f} GiB, Debian {debian},\n"
            f"Mesa {mesa}; load average {load_before[0]:.1f} at the start, {load_after[0]:.1f} at the end.")


def stack_table(stacks):
    names = list(stacks)
    up = {s: f for s, f in stacks.items() if "unavailable" not in f}

    def per_stack(value):
        return [value(up[s]) if s in up else "n/a" for s in names]

    rows = []
    for size in SIZES:
        rows.append((f"checked/bare frame {size}", "<= 1.01" if size == "480x800" else "",
                     per_stack(lambda f: "%.3f" % f["checked/bare"][size])))
    for size in SIZES:
        rows.append((f"host --no-verify/native loop {size}", ">= 0.97" if size == "480x800" else "",
                     per_stack(lambda f: "%.3f" % f[size]["plain/native"])))
    rows.append(("--verify's read plan, the host's pick", "", per_stack(lambda f: f["plan"])))
    for size in SIZES:
        rows.append((f"the limit's plan, the better bare read {size}", "",
                     per_stack(lambda f: f[size]["limit plan"])))
    # --verify as the host picks, then each plan: the same four ratios.
    verifies = [("verify", "--verify", ">= 0.85", ">= 0.95", True)]
    verifies += [("verify " + plan, "--verify --reads " + plan, "", "", False) for plan in PLANS]
    for kind, label, plain_goal, limit_goal, spreads in verifies:
        # A ratio at each size, the goal at 480x800, and how far the rounds spread where asked.
        def ratio_rows(against, key, goal, spread):
            for size in SIZES:
                rows.append((f"{label}/{against} {size}", goal if size == "480x800" else "",
                             per_stack(lambda f: "%.3f" % f[size][kind + "/" + key])))
                if spreads and spread:
                    rows.append((f"  lowest-highest round {size}", "", per_stack(lambda f: f[size][spread])))
        ratio_rows("--no-verify", "plain", plain_goal, "verify/plain spread")
        ratio_rows("the limit", "limit", limit_goal, "verify/limit spread")
        ratio_rows("the two-row band read", "band", "", None)
        read = PLANS.get(kind.split(" ", 1)[-1])
        if read:
            for size in SIZES:
                rows.append((f"{label}/its bare read ({read}) {size}", "",
                             per_stack(lambda f: "%.3f" % f[size][f"{kind}/{read}"])))
    for size in SIZES:
        rows.append((f"the limit/no read {size}", "", per_stack(lambda f: "%.3f" % f[size]["limit/native"])))
    for read in PLANS.values():
        for size in SIZES:
            rows.append((f"bare {read}/no read {size}", "", per_stack(lambda f: "%.3f" % f[size][read + "/native"])))
    for size in SIZES:
        rows.append((f"--verify --full-check 8/--verify {size}", "",
                     per_stack(lambda f: "%.3f" % f[size]["full check/verify"])))
    for size in SIZES:
        rows.append((f"--verify --gl-debug/--verify {size}", "",
                     per_stack(lambda f: "%.3f" % f[size]["gl debug/verify"])))
    for size in SIZES:
        rows.append((f"JVM loop/native loop, eighths {size}", "",
                     per_stack(lambda f: "%.3f" % f[size]["jvm/native eighths"])))
        rows.append((f"--verify --reads bands/JVM loop, eighths {size}", "",
                     per_stack(lambda f: "%.3f" % f[size]["verify bands/jvm eighths"])))
    for size in SIZES:
        labels = [("native", "native loop")] + [(k, f"native loop, {v}") for k, v in BARE_READS.items()]
        labels += [("jvm eighths", "JVM loop, an eighth of the rows each frame"), ("plain", "host --no-verify"),
                   ("verify", "host --verify")]
        labels += [("verify " + plan, "host --verify --reads " + plan) for plan in PLANS]
        labels += [("full check", "host --verify --full-check 8"), ("gl debug", "host --verify --gl-debug")]
        for kind, label in labels:
            rows.append((f"frames/s {size}, {label}", "", per_stack(lambda f: "%.0f" % f[size][kind])))
    rows.append(("start-up to one frame, host (s)", "<= 0.15", per_stack(lambda f: "%.3f" % f["start-up"][0])))
    rows.append(("start-up to one frame, native (s)", "", per_stack(lambda f: "%.3f" % f["start-up"][1])))
    rows.append(("start-up to one frame, JVM floor (s)", "", per_stack(lambda f: "%.3f" % f["start-up"][2])))
    rows.append(("start-up, host/JVM floor", "<= 1.3",
                 per_stack(lambda f: "%.2f" % (f["start-up"][0] / f["start-up"][2]))))
    rows.append(("pause/resume cycle, context, surface and init (ms)", "",
                 per_stack(lambda f: "%.1f" % f["lifecycle"][0])))
    rows.append(("resident memory per pause/resume cycle (kB)", "", per_stack(lambda f: "%+.1f" % f["lifecycle"][1])))
    for interval in (1, 0):
        rows.append((f"--wayland on headless weston, frames/s 480x800, swap interval {interval}", "",
                     per_stack(lambda f: "%.0f" % f["wayland"][str(interval)] if f.get("wayland") else "n/a")))
    for preset in ARM_PRESETS:
        qemu = os.path.basename(emulator(preset) or "qemu")
        rows.append((f"{preset} under {qemu}, frames/s 480x800 (emulated)", "",
                     per_stack(lambda f: "%.0f" % f[preset] if f.get(preset) is not None else "n/a")))
    text = markdown_table(["measure", "goal"] + names, [[name, goal] + values for name, goal, values in rows])
    unmeasured = [f"- {s}: not measured: {stacks[s]['unavailable']}" for s in names if s not in up]
    return "\n\n".join([text, "\n".join(unmeasured)]) if unmeasured else text


def library_table(noop_ns, instructions, calls):
    """The library's own costs, which need no GL."""
    step_overhead = calls["step_ns"] - calls["native_frame_ns"]
    rows = [
        ["renderFrame() on the no-op GL", "", "%.1f ns" % noop_ns],
        ["instructions per frame in liborvikjni.so", "<= 100", "%.1f" % instructions],
        ["step() from Java", "", "%.1f ns" % calls["step_ns"]],
        ["renderFrame() from a native loop", "", "%.1f ns" % calls["native_frame_ns"]],
        ["renderFrame() through a native method of our own", "", "%.1f ns" % calls["own_native_frame_ns"]],
        ["empty static native method", "", "%.1f ns" % calls["empty_native_ns"]],
        ["JNI overhead of step(), in empty native calls", "<= 1.2",
         "%.2f" % (step_overhead / calls["empty_native_ns"])],
    ]
    return markdown_table(["measure (no GL)", "goal", "value"], rows)


def failure(error):
    """What went wrong, in one line."""
    if isinstance(error, subprocess.CalledProcessError):
        output = error.stderr or error.stdout or ""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
        last = output.strip().splitlines()[-1:] or ["no output"]
        return f"{' '.join(map(str, error.cmd))} failed (exit {error.returncode}): {last[0]}"
    if isinstance(error, OSError) and error.filename is not None:
        return f"{error.filename}: {error.strerror}"
    return str(error)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
    except (OSError, RuntimeError, ValueError, KeyError, subprocess.CalledProcessError) as e:
        sys.exit("bench: " + failure(e))
