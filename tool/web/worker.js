// The page's worker: runs the core (the C interface of web_api.h) away from
// the page, so a large or hostile picture never keeps the page from
// answering. The page starts one worker for the badge canvas and one for
// the resize pane; each holds its own canvas or box.
//
// Messages in: first {op: 'module', module}, then {id, op, ...}; each of
// these gets one answer {id, ...}. What a pane shows comes as {snapshot,
// pixels}: the bytes its save button downloads and the pixels to draw.
// Once started the worker sends {op: 'ready', largest, notice, stopped}.
// The box's worker also sends {op: 'frame', snapshot, pixels} whenever a
// playing GIF shows its next image.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  (function () {
    'use strict';
    let api = null;
    const waiting = [];

    function withBytes(bytes, call) {
      const size = bytes.length;
      const at = api._dremlin_alloc(size);
      api.HEAPU8.set(bytes, at);
      try {
        return call(at, size);
      } finally {
        api._dremlin_free(at);
      }
    }

    function result() {
      const at = api._dremlin_result();
      return api.HEAPU8.slice(at, at + api._dremlin_result_size());
    }

    // The resize pane's player: the core's animation loop says how long to
    // wait (it skips late images and keeps to half a core); the worker only
    // waits and passes on what the box shows.
    let timer = 0;
    function stopPlaying() {
      if (timer) clearTimeout(timer);
      timer = 0;
    }
    function schedule() {
      stopPlaying();
      const wait = api._dremlin_box_wait_ms();
      if (wait >= 0) timer = setTimeout(tick, wait);
    }
    function tick() {
      timer = 0;
      if (api._dremlin_box_wake()) {
        const shown = view(() => api._dremlin_box_snapshot());
        self.postMessage(Object.assign({ op: 'frame' }, shown), moved(shown));
      }
      schedule();
    }

    // What a pane shows after `take` made its snapshot: the snapshot the
    // save button downloads and the pixels the page draws, one image.
    function view(take) {
      take();
      const snapshot = result();
      const pixels = withBytes(snapshot, (at, size) => api._dremlin_pixels_of_snapshot(at, size)) === 0
        ? result() : null;
      return { snapshot, pixels };
    }

    // The words the core leaves as the result.
    function words() {
      return new TextDecoder().decode(result());
    }

    // An open of 按钮1 or 按钮8: the file's bytes, or none when the page
    // could not read them (then its size).
    function open(call, message) {
      const name = new TextEncoder().encode((message.name || '') + '\0');
      return withBytes(name, (nameAt) => (message.bytes
        ? withBytes(message.bytes, (at, size) => call(at, size, nameAt))
        : call(0, message.size || 0, nameAt)));
    }

    // The box's upright picture and the square it shows: {width, height,
    // square} (square null for the whole picture).
    function shape() {
      api._dremlin_box_shape();
      const [width, height, x, y, side] = words().split(',').map(Number);
      return { width, height, square: side > 0 ? { x, y, side } : null };
    }

    // The upright picture to choose a square on, fitting a square of this
    // many pixels: {width, height, pixels}, or null without a picture.
    const previewSide = 240;
    function preview() {
      if (api._dremlin_box_preview(previewSide) !== 0) return null;
      const bytes = result();
      return { width: bytes[0] | (bytes[1] << 8), height: bytes[2] | (bytes[3] << 8), pixels: bytes.slice(4) };
    }

    function play() {
      if (api._dremlin_box_animated() !== 1) return false;
      schedule();
      return true;
    }

    const ops = {
      canvasStart() {
        api._dremlin_canvas_start();
        return view(() => api._dremlin_canvas_snapshot());
      },
      canvasOpen(message) {
        const refused = open(api._dremlin_canvas_open, message) === 1;
        return Object.assign({ refused, words: words() }, view(() => api._dremlin_canvas_snapshot()));
      },
      canvasBadge(message) {
        const button = new TextEncoder().encode(message.button + '\0');
        const code = withBytes(button, (at) => api._dremlin_canvas_badge(at));
        return Object.assign({ code }, view(() => api._dremlin_canvas_snapshot()));
      },
      boxStart() {
        stopPlaying();
        api._dremlin_box_start();
        return Object.assign({ animated: false, shape: shape() }, view(() => api._dremlin_box_snapshot()));
      },
      boxOpen(message) {
        stopPlaying();
        const refused = open(api._dremlin_box_open, message) === 1;
        const said = words();
        const shown = view(() => api._dremlin_box_snapshot());
        const animated = play();
        return Object.assign({ refused, words: said, animated, shape: shape(),
                               preview: message.preview ? preview() : null }, shown);
      },
      // The whole picture ({square: null}), the largest centred square
      // ('largest') or a square {x, y, side} of the upright picture.
      boxShow(message) {
        stopPlaying();
        const square = message.square;
        const code = square === 'largest' ? api._dremlin_box_show(0, 0, -1)
          : square ? api._dremlin_box_show(square.x, square.y, square.side) : api._dremlin_box_show(0, 0, 0);
        const shown = view(() => api._dremlin_box_snapshot());
        const animated = play();
        return Object.assign({ code, animated, shape: shape(), preview: message.preview ? preview() : null }, shown);
      },
      png(message) {
        const code = withBytes(message.bmp, (at, size) => api._dremlin_png_of_snapshot(at, size));
        return { code, png: code === 0 ? result() : null };
      },
    };

    // The buffers an answer hands over rather than copies.
    function moved(answer) {
      const buffers = ['snapshot', 'pixels', 'png'].filter((key) => answer[key]).map((key) => answer[key].buffer);
      if (answer.preview) buffers.push(answer.preview.pixels.buffer);
      return buffers;
    }

    function handle(message) {
      const op = ops[message.op];
      if (!op) {
        self.postMessage({ id: message.id, error: 'unknown operation' });
        return;
      }
      const answer = op(message);
      answer.id = message.id;
      self.postMessage(answer, moved(answer));
    }

    // The first message brings the module compiled by the page, which both
    // workers share (or null: the worker fetches and compiles it itself).
    function start(compiled) {
      const options = {
        // Whatever stops the core (memory it cannot get) ends this worker;
        // the page starts a fresh one.
        onAbort: (what) => self.postMessage({ op: 'aborted', what: String(what) }),
      };
      if (compiled) {
        options.instantiateWasm = (imports, receive) => {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        };
      }
      DremlinModule(options).then((module) => {
        api = module;
        // What the page needs to know before it asks anything.
        api._dremlin_notice_words();
        const notice = words();
        api._dremlin_stopped_words();
        self.postMessage({ op: 'ready', largest: api._dremlin_largest_file(), notice, stopped: words() });
        for (const message of waiting.splice(0)) handle(message);
      });
    }

    let started = false;
    self.onmessage = (event) => {
      if (!started) {
        started = true;
        start(event.data.op === 'module' ? event.data.module : null);
        if (event.data.op === 'module') return;
      }
      if (api) handle(event.data);
      else waiting.push(event.data);
    };
  })();
}
