"""Headless Chromium driven over its DevTools pipe: loads a page, reports
what the page did (console errors, images, element boxes) and its pixels."""

import base64
import json
import os
import queue
import subprocess
import tempfile
import threading


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, workdir):
        self.profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=workdir)
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def pipe_fds():  # Chromium reads commands on fd 3, answers on fd 4.
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "--hide-scrollbars"]
        if os.geteuid() == 0:  # Chromium's sandbox refuses to start as root.
            command.append("--no-sandbox")
        self._log = open(os.path.join(workdir, "chromium.log"), "wb")
        self.process = subprocess.Popen(command + ["about:blank"], stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, preexec_fn=pipe_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._messages = queue.Queue()
        self._next_id = 0
        self._events = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                self._messages.put(None)
                return
            pending += chunk
            *whole, pending = pending.split(b"\0")
            for message in whole:
                self._messages.put(json.loads(message))

    def send(self, method, session=None, timeout=60, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._wait(timeout, method)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self._events.append(reply)

    def _wait(self, timeout, waiting_for):
        try:
            message = self._messages.get(timeout=timeout)
        except queue.Empty:
            raise BrowserError(f"Chromium did not answer within {timeout} s waiting for {waiting_for}")
        if message is None:
            raise BrowserError(f"Chromium closed its pipe waiting for {waiting_for} (exit {self.process.poll()})")
        return message

    def wait_event(self, method, session, timeout=60):
        for i, event in enumerate(self._events):
            if event.get("method") == method and event.get("sessionId") == session:
                return self._events.pop(i)
        while True:
            event = self._wait(timeout, method)
            if event.get("method") == method and event.get("sessionId") == session:
                return event
            self._events.append(event)

    def events(self, session):
        return [e for e in self._events if e.get("sessionId") == session]

    def load(self, path, width, height):
        """Opens the file in a new tab of the given viewport and returns a Page once it has loaded."""
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.send(domain, session)
        self.send("Emulation.setDeviceMetricsOverride", session, width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        self.send("Page.navigate", session, url="file://" + os.path.abspath(path))
        self.wait_event("Page.loadEventFired", session)
        return Page(self, session, target)

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._log.close()


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target

    def evaluate(self, expression):
        result = self.browser.send("Runtime.evaluate", self.session, expression=expression, returnByValue=True,
                                   awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def console_errors(self):
        """Console errors, uncaught exceptions and the browser's own error entries (a refused load among them)."""
        errors = []
        for e in self.browser.events(self.session):
            method, params = e.get("method"), e.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                errors.append("console: " + " ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif method == "Runtime.exceptionThrown":
                errors.append("exception: " + params["exceptionDetails"].get("text", ""))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                errors.append("log: " + params["entry"].get("text", ""))
        return errors

    def screenshot(self, width, height):
        """The top width x height of the page as PNG bytes and as rows of RGB bytes."""
        png = self.browser.send("Page.captureScreenshot", self.session, format="png", captureBeyondViewport=True,
                                clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 1})["data"]
        png = base64.b64decode(png)
        rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                             check=True).stdout
        if len(rgb) != width * height * 3:
            raise BrowserError(f"screenshot is {len(rgb)} bytes of RGB, not {width}x{height}")
        return png, Pixels(rgb, width)

    def close(self):
        self.browser.send("Target.closeTarget", targetId=self.target)


class Pixels:
    def __init__(self, rgb, width):
        self.rgb = rgb
        self.width = width

    def at(self, x, y):
        i = (int(y) * self.width + int(x)) * 3
        return tuple(self.rgb[i:i + 3])

    def count(self, box, colour, tolerance=24):
        """Pixels within the box ({x, y, width, height}) whose colour is within tolerance of colour."""
        n = 0
        for y in range(int(box["y"]), int(box["y"] + box["height"])):
            for x in range(int(box["x"]), int(box["x"] + box["width"])):
                if all(abs(a - b) <= tolerance for a, b in zip(self.at(x, y), colour)):
                    n += 1
        return n
