// The page's worker: runs the core (the C interface of web_api.h) away from
// the page, so a large or hostile picture never keeps the page from
// answering. The page starts one worker for the badge canvas and one for
// the resize pane; each holds its own canvas or box.
//
// Messages in: first {op: 'module', module}, then {id, op, ...}; each of
// these gets one answer {id, ...}.
// The box's worker also sends {op: 'frame', snapshot} whenever a playing
// GIF shows its next image.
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
        api._dremlin_box_snapshot();
        const snapshot = result();
        self.postMessage({ op: 'frame', snapshot }, [snapshot.buffer]);
      }
      schedule();
    }

    function snapshotOf(take) {
      take();
      return result();
    }

    const ops = {
      canvasStart() {
        api._dremlin_canvas_start();
        return { code: 0, snapshot: snapshotOf(() => api._dremlin_canvas_snapshot()) };
      },
      canvasSetPic(message) {
        const code = withBytes(message.bytes, (at, size) => api._dremlin_canvas_set_pic(at, size));
        return { code, snapshot: snapshotOf(() => api._dremlin_canvas_snapshot()) };
      },
      canvasBadge(message) {
        const code = api._dremlin_canvas_badge(message.overlay);
        return { code, snapshot: snapshotOf(() => api._dremlin_canvas_snapshot()) };
      },
      boxStart() {
        stopPlaying();
        api._dremlin_box_start();
        return { code: 0, animated: false, snapshot: snapshotOf(() => api._dremlin_box_snapshot()) };
      },
      boxOpen(message) {
        stopPlaying();
        const code = withBytes(message.bytes, (at, size) => api._dremlin_box_open(at, size));
        const snapshot = snapshotOf(() => api._dremlin_box_snapshot());
        const animated = api._dremlin_box_animated() === 1;
        if (animated) schedule();
        return { code, animated, snapshot };
      },
      png(message) {
        const code = withBytes(message.bmp, (at, size) => api._dremlin_png_of_snapshot(at, size));
        return { code, png: code === 0 ? result() : null };
      },
      // For the benchmark: the stateless badge of dremlin-cli, `rounds`
      // times, and the milliseconds each took.
      timeBadge(message) {
        const names = new TextEncoder().encode(message.names + '\0');
        const times = [];
        let code = 0;
        withBytes(names, (namesAt) =>
          withBytes(message.bytes, (at, size) => {
            for (let i = 0; i < message.rounds; ++i) {
              const started = performance.now();
              code = api._dremlin_badge(at, size, namesAt);
              times.push(performance.now() - started);
            }
          }));
        return { code, times, snapshot: result() };
      },
    };

    function handle(message) {
      const op = ops[message.op];
      if (!op) {
        self.postMessage({ id: message.id, error: 'unknown operation' });
        return;
      }
      const answer = op(message);
      answer.id = message.id;
      const moved = [];
      for (const key of ['snapshot', 'png']) if (answer[key]) moved.push(answer[key].buffer);
      self.postMessage(answer, moved);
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
        self.postMessage({ op: 'ready' });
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
