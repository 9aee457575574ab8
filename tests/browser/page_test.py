"""kelvane-export page in a real browser (headless Chromium over the DevTools
protocol): the page plays the program's own frames, exactly, on the
program's rhythm, its panel works from the mouse and the keyboard, its
read-outs are those of the frame on screen, and it fetches nothing.

  page_test.py --prepare        writes the pages, frames and read-outs the tests use
  page_test.py PageTest.test_x  runs one test

Environment: KELVANE_EXPORT (kelvane-export), KELVANE_CHROMIUM (the browser),
KELVANE_BROWSER_WORK (a folder for what --prepare writes), KELVANE_AXE (axe-core's
axe.min.js, when installed).
"""

import base64
import csv
import http.server
import os
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

EXPORT = os.environ.get("KELVANE_EXPORT", "kelvane-export")
CHROMIUM = os.environ.get("KELVANE_CHROMIUM", "chromium")
WORK = os.environ.get("KELVANE_BROWSER_WORK", "browser-work")
AXE = os.environ.get("KELVANE_AXE", "")

# A small screen keeps the export and the picture comparisons quick; one test
# uses the default screen.
SMALL_SCREEN = "320x256"
SMALL_PAGE = os.path.join(WORK, "small.html")
SMALL_FRAMES = os.path.join(WORK, "frames-small")
DEFAULT_PAGE = os.path.join(WORK, "default.html")
READOUTS = os.path.join(WORK, "readouts.csv")
SCREENSHOTS = os.path.join(WORK, "screenshots")
LAST_FRAME = 599
PERIOD_MS = 100

READOUT_COLUMNS = ["sun_x10", "focus_x10", "directrix_x10", "focal_sum_x10", "ratio_x100", "step_over_100"]
SHOWN_COLUMNS = ["shown_sun", "shown_focus", "shown_directrix", "shown_focal_sum", "shown_ratio", "shown_step"]


def export(*arguments, stdout=None):
    result = subprocess.run([EXPORT, *arguments], stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("kelvane-export %s: %s" % (" ".join(arguments), result.stderr.decode()))
    return result


def prepare():
    os.makedirs(WORK, exist_ok=True)
    export("page", "--screen", SMALL_SCREEN, "--out", SMALL_PAGE)
    export("frames", "--at", "all", "--screen", SMALL_SCREEN, "--out", SMALL_FRAMES)
    export("page", "--out", DEFAULT_PAGE)
    with open(READOUTS, "wb") as out:
        export("readouts", stdout=out)


def read_png(path):
    """An 8-bit RGB PNG as kelvane-export frames writes it: (width, height, rgb bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0), path
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        out[y * stride:(y + 1) * stride] = row
        previous = row
    return width, height, bytes(out)


def readout_rows():
    with open(READOUTS, newline="") as f:
        return {int(row["frame_index"]): row for row in csv.DictReader(f)}


def shown_text(cells):
    return cells.replace("_", " ").strip()


CANVAS_RGB = """(() => {
  const c = document.getElementById('picture');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let p = 0, q = 0; p < d.length; p += 4, q += 3) { rgb[q] = d[p]; rgb[q + 1] = d[p + 1]; rgb[q + 2] = d[p + 2]; }
  let text = '';
  for (let k = 0; k < rgb.length; k += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
  return [c.width, c.height, btoa(text), window.kelvanePlayback.frame];
})()"""

TABLE = """(() => ({
  caption: document.querySelector('#readouts caption').textContent,
  shown: Array.from(document.querySelectorAll('#readouts td.shown'), c => c.textContent),
  values: Array.from(document.querySelectorAll('#readouts td.value'), c => c.textContent),
  frame: window.kelvanePlayback.frame,
}))()"""


class PageTest(unittest.TestCase):
    page = SMALL_PAGE

    def setUp(self):
        self.browser = Browser(CHROMIUM)
        self.addCleanup(self.browser.close)

    # ------------------------------------------------------------ helpers

    def open_page(self, url=None):
        self.browser.open(url or "file://" + os.path.abspath(self.page))
        self.browser.wait_until("window.kelvanePlayback && window.kelvanePlayback.ready")

    def frame(self):
        return self.browser.evaluate("window.kelvanePlayback.frame")

    def paused(self):
        return self.browser.evaluate("window.kelvanePlayback.paused")

    def wait_for_frame(self, n):
        self.browser.wait_until("window.kelvanePlayback.frame >= %d" % n)

    def click(self, command):
        x, y = self.browser.evaluate(
            "(() => { const r = document.querySelector('button[data-command=\"%s\"]').getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % command)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent",
                              {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def assert_canvas_is_frame(self, canvas, n, frames_folder=SMALL_FRAMES):
        width, height, encoded, shown = canvas
        self.assertEqual(shown, n)
        w, h, expected = read_png(os.path.join(frames_folder, "frame-%03d.png" % n))
        self.assertEqual((width, height), (w, h))
        actual = base64.b64decode(encoded)
        if actual != expected:
            differing = [k for k in range(0, len(expected), 3) if actual[k:k + 3] != expected[k:k + 3]]
            first = differing[0] // 3
            self.fail("frame %d: %d pixels differ, first at (%d, %d): %s instead of %s" % (
                n, len(differing), first % w, first // w, actual[first * 3:first * 3 + 3].hex(),
                expected[first * 3:first * 3 + 3].hex()))

    def assert_table_is_row(self, table, n):
        row = readout_rows()[n]
        self.assertEqual(table["frame"], n)
        self.assertIn("frame %d of %d" % (n, LAST_FRAME), table["caption"])
        self.assertEqual(table["values"], [row[c] for c in READOUT_COLUMNS])
        self.assertEqual(table["shown"], [shown_text(row[c]) for c in SHOWN_COLUMNS])

    def problems(self):
        """Console errors and warnings, uncaught exceptions, and the browser's own error log."""
        found = []
        for name, params in self.browser.events_named("Runtime.consoleAPICalled", "Runtime.exceptionThrown",
                                                      "Log.entryAdded"):
            if name == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning", "assert"):
                found.append(params["args"])
            elif name == "Runtime.exceptionThrown":
                found.append(params["exceptionDetails"])
            elif name == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                found.append(params["entry"])
        return found

    def requests(self):
        return [p["request"]["url"] for _, p in self.browser.events_named("Network.requestWillBeSent")]

    # ------------------------------------------------------------ loading

    def test_loads_from_file_with_no_request_and_no_error(self):
        url = "file://" + os.path.abspath(self.page)
        self.open_page(url)
        self.wait_for_frame(10)
        # The document itself is the only thing loaded; data: pictures are not requests.
        self.assertEqual([u for u in self.requests() if not u.startswith("data:")], [url])
        self.assertEqual(self.problems(), [])

    def test_served_over_http_asks_only_for_the_page(self):
        asked = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=WORK, **kwargs)

            def do_GET(self):
                asked.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        url = "http://127.0.0.1:%d/%s" % (server.server_address[1], os.path.basename(self.page))
        self.open_page(url)
        self.wait_for_frame(10)
        self.assertEqual(asked, ["/" + os.path.basename(self.page)])
        self.assertEqual([u for u in self.requests() if not u.startswith("data:")], [url])
        self.assertEqual(self.problems(), [])

    # ------------------------------------------------------------ the picture

    def test_paused_picture_is_the_programs_frame(self):
        self.open_page()
        self.wait_for_frame(8)
        self.click("pause")
        self.assertTrue(self.paused())
        n = self.frame()
        self.assertGreaterEqual(n, 8)
        self.assert_canvas_is_frame(self.browser.evaluate(CANVAS_RGB), n)
        self.assertEqual(self.browser.evaluate(
            "document.querySelector('button[data-command=\"pause\"]').getAttribute('aria-pressed')"), "true")
        # Paused, it stays; resumed, it goes on from there.
        time.sleep(0.5)
        self.assertEqual(self.frame(), n)
        self.click("pause")
        self.assertFalse(self.paused())
        self.wait_for_frame(n + 3)
        self.click("pause")
        m = self.frame()
        self.assertGreater(m, n)
        self.assert_canvas_is_frame(self.browser.evaluate(CANVAS_RGB), m)

    def test_redraw_shows_frame_one(self):
        self.open_page()
        self.wait_for_frame(6)
        self.click("pause")
        self.click("redraw")
        # Paused, REDRAW shows frame 1 and the playback stays paused, as in the program.
        self.assertTrue(self.paused())
        self.assert_canvas_is_frame(self.browser.evaluate(CANVAS_RGB), 1)
        self.assert_table_is_row(self.browser.evaluate(TABLE), 1)
        # Playing, REDRAW shows frame 1 at once and plays on from it.
        self.click("pause")
        self.wait_for_frame(5)
        canvas = self.browser.evaluate(
            "(() => { document.querySelector('button[data-command=\"redraw\"]').click(); return %s; })()"
            % CANVAS_RGB)
        self.assert_canvas_is_frame(canvas, 1)
        self.wait_for_frame(3)
        self.assertFalse(self.paused())

    def test_last_frame_stays_after_the_end(self):
        self.open_page()
        # The page's clock runs ahead: the whole playback and more, in no time.
        self.browser.advance_virtual_time(LAST_FRAME * PERIOD_MS + 1000)
        self.assertEqual(self.frame(), LAST_FRAME)
        self.assertTrue(self.paused())  # the end stops the playback, as in the program
        first = self.browser.evaluate(CANVAS_RGB)
        self.assert_canvas_is_frame(first, LAST_FRAME)
        self.assert_table_is_row(self.browser.evaluate(TABLE), LAST_FRAME)
        self.browser.advance_virtual_time(3000)
        self.assertEqual(self.browser.evaluate(CANVAS_RGB), first)
        # Every frame was shown once, in order, each on its 100 ms mark.
        history = self.browser.evaluate("window.kelvanePlayback.history.map(h => h.frame)")
        self.assertEqual(history, list(range(1, LAST_FRAME + 1)))

    # ------------------------------------------------------------ the read-outs

    def test_readout_table_is_the_readouts_row_of_the_frame_on_screen(self):
        self.open_page()
        self.wait_for_frame(12)
        self.click("pause")
        table = self.browser.evaluate(TABLE)
        self.assert_table_is_row(table, table["frame"])
        self.assertGreaterEqual(table["frame"], 12)
        # Announced once, politely, when paused: the frame and what it shows.
        live = self.browser.evaluate(
            "(() => { const a = document.getElementById('announce');"
            " return [a.getAttribute('aria-live'), a.textContent]; })()")
        self.assertEqual(live[0], "polite")
        self.assertIn("frame %d of %d" % (table["frame"], LAST_FRAME), live[1])
        self.assertIn("Step " + table["shown"][5], live[1])
        # Playing, nothing is announced: the live region does not change.
        self.browser.evaluate(
            "window.liveChanges = 0; new MutationObserver(() => ++window.liveChanges)"
            ".observe(document.getElementById('announce'), {childList: true, characterData: true, subtree: true})")
        self.click("pause")
        start = self.frame()
        self.wait_for_frame(start + 10)
        self.assertEqual(self.browser.evaluate("window.liveChanges"), 1)  # cleared once on resuming
        self.assertEqual(self.browser.evaluate("document.getElementById('announce').textContent"), "")
        # While playing, the table still follows the picture.
        canvas_and_table = self.browser.evaluate("(() => { const t = %s; const c = %s; return [t, c]; })()"
                                                 % (TABLE, CANVAS_RGB))
        self.assert_table_is_row(canvas_and_table[0], canvas_and_table[1][3])
        self.assert_canvas_is_frame(canvas_and_table[1], canvas_and_table[0]["frame"])

    # ------------------------------------------------------------ the keyboard

    def test_keyboard_reaches_both_buttons_and_presses_them(self):
        self.open_page()
        reached = []
        for _ in range(2):
            self.browser.press("Tab")
            reached.append(self.browser.evaluate(
                "(() => { const e = document.activeElement; const s = getComputedStyle(e);"
                " return [e.tagName, e.dataset.command || '', s.outlineStyle, parseFloat(s.outlineWidth)]; })()"))
        self.assertEqual(sorted(r[1] for r in reached), ["pause", "redraw"])
        for tag, _, outline, width in reached:
            self.assertEqual(tag, "BUTTON")
            self.assertNotEqual(outline, "none")  # focus is visible
            self.assertGreaterEqual(width, 2)
        focus = "document.querySelector('button[data-command=\"%s\"]').focus()"
        self.browser.evaluate(focus % "pause")
        for key, expected in (("Enter", True), ("Space", False), ("Space", True), ("Enter", False)):
            self.browser.press(key)
            self.assertEqual(self.paused(), expected, key)
        # REDRAW by each key, paused away from frame 1: frame 1 is shown and stays.
        for key in ("Enter", "Space"):
            self.browser.evaluate(focus % "pause")
            if self.paused():
                self.browser.press("Space")
            self.wait_for_frame(3)
            self.browser.press("Space")
            self.assertTrue(self.paused())
            self.assertGreaterEqual(self.frame(), 3)
            self.browser.evaluate(focus % "redraw")
            self.browser.press(key)
            self.assertEqual(self.frame(), 1, key)
            self.assert_canvas_is_frame(self.browser.evaluate(CANVAS_RGB), 1)

    # ------------------------------------------------------------ the rhythm

    def test_cadence_is_100_ms_without_drift(self):
        self.open_page()
        self.wait_for_frame(60)
        history = self.browser.evaluate("window.kelvanePlayback.history")
        shown = [h for h in history if 6 <= h["frame"] < 56]
        self.assertEqual([h["frame"] for h in shown], list(range(6, 56)))  # each frame once, none skipped
        times = [h["at"] for h in shown]
        mean = (times[-1] - times[0]) / (len(times) - 1)
        self.assertAlmostEqual(mean, PERIOD_MS, delta=0.02 * PERIOD_MS)
        # No drift: the least-squares period of all fifty, which one late
        # frame cannot move far, is the program's own.
        k_mean = (len(times) - 1) / 2
        t_mean = sum(times) / len(times)
        slope = sum((k - k_mean) * (t - t_mean) for k, t in enumerate(times)) / \
            sum((k - k_mean) ** 2 for k in range(len(times)))
        self.assertAlmostEqual(slope, PERIOD_MS, delta=0.005 * PERIOD_MS)

    # ------------------------------------------------------------ accessibility

    def test_accessibility(self):
        self.open_page()
        self.wait_for_frame(3)
        self.click("pause")
        tree = self.browser.call("Accessibility.getFullAXTree")["nodes"]

        def named(role):
            return [n.get("name", {}).get("value", "") for n in tree
                    if not n.get("ignored") and n.get("role", {}).get("value") == role]

        self.assertIn("PAUSA - REST", named("button"))
        self.assertIn("REDRAW", named("button"))
        self.assertEqual(len(named("table")), 1)
        self.assertEqual(named("columnheader"), ["Read-out", "Shown", "Value"])
        self.assertEqual(len(named("rowheader")), 6)
        if not AXE or not os.path.exists(AXE):
            print("axe-core is not installed: checked the accessibility tree only")
            return
        with open(AXE) as f:
            self.browser.evaluate(f.read())
        violations = self.browser.evaluate(
            "axe.run(document).then(r => r.violations.map(v => v.id + ': ' + v.help + ' ' +"
            " v.nodes.map(n => n.target.join(' ')).join(', ')))", await_promise=True, timeout=120)
        self.assertEqual(violations, [])

    # ------------------------------------------------------------ screens

    def layout(self):
        return self.browser.evaluate(
            "(() => { const c = document.getElementById('picture').getBoundingClientRect();"
            " const buttons = Array.from(document.querySelectorAll('button'), b => b.getBoundingClientRect().right);"
            " return {scrollWidth: document.documentElement.scrollWidth, canvas: [c.width, c.height],"
            " right: Math.max(c.right, ...buttons), ratio: devicePixelRatio,"
            " whole: document.getElementById('picture').classList.contains('whole-pixels'),"
            " rendering: getComputedStyle(document.getElementById('picture')).imageRendering}; })()")

    def test_phone_and_desktop_screens(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        self.page = DEFAULT_PAGE
        width, height = 811, 792
        # A phone: 390 CSS pixels wide, three device pixels each.
        self.browser.set_viewport(390, 844, 3, True)
        self.open_page()
        self.wait_for_frame(20)
        self.click("pause")
        phone = self.layout()
        self.browser.screenshot(os.path.join(SCREENSHOTS, "page-390.png"))
        self.assertLessEqual(phone["scrollWidth"], 390)  # nothing to scroll sideways
        self.assertLessEqual(phone["right"], 390)
        frame_size = self.browser.evaluate("[document.getElementById('picture').width,"
                                           " document.getElementById('picture').height]")
        width, height = frame_size
        self.assertAlmostEqual(phone["canvas"][0] / phone["canvas"][1], width / height, places=2)
        # A desktop: the picture at a whole number of pixels per pixel, crisp.
        self.browser.set_viewport(1920, 1080, 1, False)
        self.browser.evaluate("dispatchEvent(new Event('resize'))")
        time.sleep(0.2)
        desktop = self.layout()
        self.browser.screenshot(os.path.join(SCREENSHOTS, "page-desktop.png"))
        self.assertTrue(desktop["whole"])
        self.assertEqual(desktop["rendering"], "pixelated")
        scale = desktop["canvas"][0] * desktop["ratio"] / width
        self.assertEqual(scale, round(scale))
        self.assertGreaterEqual(scale, 1)
        self.assertEqual(desktop["canvas"][1] * desktop["ratio"] / height, scale)
        self.assertLessEqual(desktop["scrollWidth"], 1920)

    def test_panel_grows_with_the_readers_text_size(self):
        self.open_page()
        size = "document.querySelector('.panel').getBoundingClientRect().width"
        normal = self.browser.evaluate(size)
        self.browser.call("Page.setFontSizes", {"fontSizes": {"standard": 32}})
        self.browser.wait_until("%s > %f" % (size, normal * 1.5))
        self.assertAlmostEqual(self.browser.evaluate(size) / normal, 2, places=1)

    def test_default_screen_picture_is_the_programs_frame(self):
        self.open_page("file://" + os.path.abspath(DEFAULT_PAGE))
        self.wait_for_frame(4)
        self.click("pause")
        n = self.frame()
        folder = os.path.join(WORK, "frames-default-%d" % os.getpid())
        export("frames", "--at", str(n), "--out", folder)
        self.assert_canvas_is_frame(self.browser.evaluate(CANVAS_RGB), n, folder)


if __name__ == "__main__":
    if sys.argv[1:] == ["--prepare"]:
        prepare()
        sys.exit(0)
    unittest.main()
