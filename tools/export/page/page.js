// Plays the packed frames on the canvas, one every periodMs on a fixed grid
// of deadlines, and runs the panel's two buttons as the program does:
// "pause" stops and restarts the clock's frames, "redraw" shows frame 1 at
// once. The read-out table follows the frame on screen.
(function () {
  "use strict";

  const meta = JSON.parse(document.getElementById("kelvane-meta").textContent);
  const readouts = JSON.parse(document.getElementById("kelvane-readouts").textContent);
  const canvas = document.getElementById("picture");
  const context = canvas.getContext("2d");
  const stage = document.getElementById("stage");
  const announce = document.getElementById("announce");
  const frameLabel = document.getElementById("readout-frame");
  const shownCells = Array.from(document.querySelectorAll("#readouts td.shown"));
  const valueCells = Array.from(document.querySelectorAll("#readouts td.value"));
  const pauseButton = document.querySelector('button[data-command="pause"]');
  const redrawButton = document.querySelector('button[data-command="redraw"]');
  const width = meta.width;
  const height = meta.height;
  const last = meta.frames - 1;
  const period = meta.periodMs;

  // ------------------------------------------------------------ the frames

  async function inflate(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let k = 0; k < text.length; ++k) bytes[k] = text.charCodeAt(k);
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The runs of every frame and their pixels, unpacked ahead of playing:
  // starts and lengths of runs, where each frame's runs begin, the RGB
  // values (differences along each run already undone), and each frame's
  // changed rectangle.
  function unpack(raw) {
    const positionsLength = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (raw[3] << 24);
    let at = 4;
    const positionsEnd = 4 + positionsLength;
    function varint() {
      let value = 0;
      let scale = 1;
      for (;;) {
        const byte = raw[at++];
        value += (byte & 0x7f) * scale;
        if ((byte & 0x80) === 0) return value;
        scale *= 128;
      }
    }
    const starts = [];
    const lengths = [];
    const firstRun = [0];
    const rects = [];
    while (at < positionsEnd) {
      const runs = varint();
      let end = 0;
      let left = width, right = 0, top = height, bottom = 0;
      for (let r = 0; r < runs; ++r) {
        const start = end + varint();
        const length = varint() + 1;
        end = start + length;
        starts.push(start);
        lengths.push(length);
        const x = start % width;
        const y = (start - x) / width;
        left = Math.min(left, x);
        right = Math.max(right, x + length);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y + 1);
      }
      firstRun.push(starts.length);
      rects.push(runs > 0 ? [left, top, right - left, bottom - top] : null);
    }
    const values = raw.subarray(positionsEnd);
    let v = 0;
    for (let r = 0; r < starts.length; ++r) {
      const bytes = lengths[r] * 3;
      for (let k = 3; k < bytes; ++k) values[v + k] = (values[v + k] + values[v + k - 3]) & 0xff;
      v += bytes;
    }
    return { starts: Uint32Array.from(starts), lengths: Uint32Array.from(lengths), firstRun, rects, values };
  }

  let frames = null;
  let valueStart = [];  // where each frame's values begin
  const image = context.createImageData(width, height);
  let firstFrame = null;  // the picture of frame 1, for REDRAW

  function applyFrame(index) {
    const data = image.data;
    let v = valueStart[index];
    for (let r = frames.firstRun[index]; r < frames.firstRun[index + 1]; ++r) {
      let p = frames.starts[r] * 4;
      for (let n = frames.lengths[r]; n > 0; --n, p += 4, v += 3) {
        data[p] = frames.values[v];
        data[p + 1] = frames.values[v + 1];
        data[p + 2] = frames.values[v + 2];
      }
    }
  }

  // ------------------------------------------------------------ playback

  let shown = -1;       // the frame on screen, 0 for frame 1
  let paused = false;   // as the program's own flag: set by PAUSA and at the end
  let gridStart = 0;    // when frame `gridBase` was shown; frame k is due at gridStart + (k - gridBase) * period
  let gridBase = 0;
  let timer = 0;
  const history = [];   // the last frames shown: {frame, at, due}
  const kHistoryLength = 1000;

  function note(frame, at, due) {
    history.push({ frame: frame, at: at, due: due });
    if (history.length > kHistoryLength) history.shift();
  }

  function showTable(index) {
    const row = readouts[index];
    frameLabel.textContent = String(index + 1);
    for (let k = 0; k < valueCells.length; ++k) {
      valueCells[k].textContent = row[k];
      shownCells[k].textContent = row[k + valueCells.length];
    }
  }

  // Moves the picture on to frame `target` (later than the one shown),
  // drawing only the rectangle that changed.
  function advanceTo(target, now, due) {
    let left = width, top = height, right = 0, bottom = 0;
    while (shown < target) {
      ++shown;
      applyFrame(shown);
      const rect = frames.rects[shown];
      if (rect) {
        left = Math.min(left, rect[0]);
        top = Math.min(top, rect[1]);
        right = Math.max(right, rect[0] + rect[2]);
        bottom = Math.max(bottom, rect[1] + rect[3]);
      }
    }
    if (right > left) context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
    showTable(shown);
    note(shown + 1, now, due);
  }

  function schedule() {
    clearTimeout(timer);
    timer = 0;
    if (paused) return;
    const due = gridStart + (shown - gridBase + 1) * period;
    timer = setTimeout(tick, Math.max(0, due - performance.now()));
  }

  function tick() {
    timer = 0;
    if (paused) return;
    const now = performance.now();
    if (shown >= last) {
      // The tick after the last frame stops the playback, as the program's does.
      setPaused(true);
      return;
    }
    const step = Math.floor((now - gridStart) / period);
    const target = Math.min(last, gridBase + Math.max(step, shown - gridBase + 1));
    advanceTo(target, now, gridStart + (target - gridBase) * period);
    schedule();
  }

  function restartGrid(now) {
    gridStart = now;
    gridBase = shown;
  }

  function summary() {
    const row = readouts[shown];
    const parts = meta.names.map(function (name, k) { return name + " " + row[k + meta.names.length]; });
    return "Paused at frame " + (shown + 1) + " of " + meta.frames + ". " + parts.join(", ") + ".";
  }

  function setPaused(value) {
    paused = value;
    pauseButton.setAttribute("aria-pressed", paused ? "true" : "false");
    // Announced once when the playback stops, never while it plays.
    announce.textContent = paused ? summary() : "";
    if (!paused) restartGrid(performance.now());
    schedule();
  }

  // Frame 1, whole, at once; the grid of deadlines starts from it.
  function showFirstFrame() {
    image.data.set(firstFrame);
    context.putImageData(image, 0, 0);
    shown = 0;
    const now = performance.now();
    showTable(0);
    note(1, now, now);
    restartGrid(now);
    schedule();
  }

  // As the program's restart: frame 1 now, paused or playing as before.
  function redraw() {
    showFirstFrame();
    if (paused) announce.textContent = summary();
  }

  // ------------------------------------------------------------ the picture's size

  // Whole device pixels per frame pixel where the frame fits that way
  // (crisp), otherwise as large as fits, smoothed so that thin lines stay.
  // The panel and the read-outs stand beside the picture when that leaves
  // the picture room enough, else below it.
  const player = stage.parentElement;
  const side = player.querySelector(".side");
  const kRoomBesideRem = 20;

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const total = player.clientWidth;
    const gap = parseFloat(getComputedStyle(player).columnGap) || 0;
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    const besideRoom = total - side.getBoundingClientRect().width - gap;
    const available = besideRoom >= kRoomBesideRem * rem ? besideRoom : total;
    const room = Math.max(window.innerHeight - 16, 160);
    let scale = Math.min((available * ratio) / width, (room * ratio) / height);
    const whole = scale >= 1;
    if (whole) scale = Math.floor(scale);
    canvas.classList.toggle("whole-pixels", whole);
    // Smoothed sizes are rounded down to a hundredth of a pixel so they fit.
    const cssWidth = whole ? (width * scale) / ratio : Math.floor(((width * scale) / ratio) * 100) / 100;
    canvas.style.width = cssWidth + "px";
    canvas.style.height = (whole ? (height * scale) / ratio : (cssWidth * height) / width) + "px";
    stage.style.width = cssWidth + "px";
  }

  // ------------------------------------------------------------ start

  async function start() {
    layout();
    if (typeof ResizeObserver === "function") new ResizeObserver(layout).observe(player);
    window.addEventListener("resize", layout);

    const raw = await inflate(document.getElementById("kelvane-frames").textContent.trim());
    frames = unpack(raw);
    let v = 0;
    valueStart = [];
    for (let f = 0; f < frames.rects.length; ++f) {
      valueStart.push(v);
      for (let r = frames.firstRun[f]; r < frames.firstRun[f + 1]; ++r) v += frames.lengths[r] * 3;
    }
    for (let p = 3; p < image.data.length; p += 4) image.data[p] = 255;
    applyFrame(0);
    firstFrame = image.data.slice();

    pauseButton.addEventListener("click", function () { setPaused(!paused); });
    redrawButton.addEventListener("click", redraw);
    showFirstFrame();
    document.documentElement.dataset.ready = "true";
  }

  // What the page shows, for anyone who asks (the frame on screen counts
  // from 1).
  window.kelvanePlayback = {
    get frame() { return shown + 1; },
    get paused() { return paused; },
    get ready() { return frames !== null && shown >= 0; },
    history: history,
  };

  start().catch(function (error) {
    stage.insertAdjacentHTML("beforeend", '<p role="alert">The playback cannot start: ' +
      String(error && error.message ? error.message : error).replace(/[<&]/g, "") + "</p>");
    throw error;
  });
})();
