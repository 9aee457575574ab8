"""Headless Chromium driven over the DevTools protocol, through a pipe.

Chromium is started with --remote-debugging-pipe: it reads commands from its
file descriptor 3 and writes answers and events to descriptor 4, each a JSON
message ended by a NUL byte. No port is opened, nothing else is needed.
"""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

# Everything that would reach out to a network is off.
CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    "--disable-extensions",
    "--mute-audio",
    "--hide-scrollbars",
]


class BrowserError(Exception):
    pass


class Browser:
    """One Chromium with a fresh profile and one page (tab) attached."""

    def __init__(self, chromium, width=1280, height=900, scale=1, mobile=False):
        self.profile = tempfile.mkdtemp(prefix="kelvane-chromium-")
        to_browser_read, self._write_fd = os.pipe()
        self._read_fd, from_browser_write = os.pipe()

        def place_pipes():
            # Descriptors 3 and 4 in the child, whatever numbers they had here.
            a = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
             "--window-size=%d,%d" % (width, height), "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, close_fds=False, preexec_fn=place_pipes)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._lock = threading.Condition()
        self._answers = {}
        self.events = []  # (method, params) of every event, in order
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            targets = self.call("Target.getTargets", session=False)["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            self.session = self.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                     session=False)["sessionId"]
            for domain in ("Page", "Runtime", "Network", "Log"):
                self.call(domain + ".enable")
            self.set_viewport(width, height, scale, mobile)
        except Exception:
            self.close()
            raise

    # ------------------------------------------------------------ the pipe

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._read_fd, 1 << 20)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._lock.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                data = json.loads(message)
                with self._lock:
                    if "id" in data:
                        self._answers[data["id"]] = data
                    else:
                        self.events.append((data.get("method"), data.get("params", {})))
                    self._lock.notify_all()

    def call(self, method, params=None, session=True, timeout=60):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._write_fd, data):]
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._answers:
                if self._closed:
                    raise BrowserError("Chromium went away during " + method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError("no answer to " + method)
                self._lock.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise BrowserError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def wait_for_event(self, method, since=0, timeout=60):
        """The parameters of the first event `method` at or after index `since`."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for name, params in self.events[since:]:
                    if name == method:
                        return params
                left = deadline - time.monotonic()
                if left <= 0 or self._closed:
                    raise BrowserError("no " + method)
                self._lock.wait(left)

    def event_count(self):
        with self._lock:
            return len(self.events)

    def events_named(self, *methods):
        with self._lock:
            return [(name, params) for name, params in self.events if name in methods]

    # ------------------------------------------------------------ the page

    def set_viewport(self, width, height, scale=1, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def open(self, url, timeout=60):
        since = self.event_count()
        self.call("Page.navigate", {"url": url})
        self.wait_for_event("Page.loadEventFired", since, timeout)

    def evaluate(self, expression, await_promise=False, timeout=60):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise BrowserError("script failed: %s" % details.get("exception", {}).get("description", details))
        return result["result"].get("value")

    def wait_until(self, expression, timeout=60, poll=0.02):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("still false: " + expression)
            time.sleep(poll)

    def press(self, key):
        """A key pressed and released as a keyboard gives it: Tab, Enter or Space."""
        keys = {"Tab": ("Tab", "Tab", 9, ""), "Enter": ("Enter", "Enter", 13, "\r"), "Space": (" ", "Space", 32, " ")}
        name, code, virtual, text = keys[key]
        down = {"type": "keyDown" if text else "rawKeyDown", "key": name, "code": code,
                "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": code,
                                             "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual})

    def advance_virtual_time(self, milliseconds, timeout=120):
        """Runs the page's clock ahead by `milliseconds` as fast as it can go."""
        since = self.event_count()
        self.call("Emulation.setVirtualTimePolicy", {"policy": "advance", "budget": milliseconds})
        self.wait_for_event("Emulation.virtualTimeBudgetExpired", since, timeout)

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": False})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        try:
            if self.process.poll() is None:
                try:
                    self.call("Browser.close", session=False, timeout=10)
                except BrowserError:
                    pass
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        finally:
            for fd in (self._write_fd, self._read_fd):
                try:
                    os.close(fd)
                except OSError:
                    pass
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)
