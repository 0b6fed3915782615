// The page's bridge to the core: a worker that runs it, calls queued until
// it is ready, and a fresh worker when one dies.

// The core, compiled once for every worker (a worker compiles it itself
// where a browser cannot hand a compiled module over).
const compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch('dremlin.wasm'))
                                               : Promise.reject(new Error('no streaming')))
  .catch(() => null);

// What the core told the first worker that was ready: the largest file it
// reads and the words the page may need when no core answers.
let told = null;
export function coreTold() { return told; }

// Starts a worker once `after` resolves. `onFrame` receives what a playing
// GIF shows next. Should the core stop on a picture (memory it cannot get),
// the worker is replaced and `replay(call)` brings the fresh one to what the
// pane held; the call that stopped it is rejected.
export function startWorker(onFrame, replay, after) {
  let worker = null;
  let next = 1;
  const pending = new Map();
  let ready = null;
  function fail(which) {
    if (which !== worker) return;  // that worker has already been replaced
    for (const [, call] of pending) call.reject(new Error('aborted'));
    pending.clear();
    worker.terminate();
    spawn(true);
  }
  function spawn(again) {
    const me = new Worker('dremlin.js');
    worker = me;
    compiled.then((module) => me.postMessage({ op: 'module', module }));
    ready = new Promise((resolve) => {
      me.onmessage = (event) => {
        const data = event.data;
        if (data.op === 'ready') {
          if (!told) told = data;
          resolve();
          return;
        }
        if (data.op === 'frame') { onFrame(data); return; }
        if (data.op === 'aborted') { fail(me); return; }
        const call = pending.get(data.id);
        if (!call) return;
        pending.delete(data.id);
        call.resolve(data);
      };
    });
    me.onerror = (event) => { event.preventDefault(); fail(me); };
    if (again) ready = ready.then(() => replay(call));
  }
  function call(op, fields = {}) {
    return new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject });
      worker.postMessage(Object.assign({ id, op }, fields));
    });
  }
  ready = after.then(() => {
    spawn(false);
    return ready;
  });
  return { call: async (op, fields) => { await ready; return call(op, fields); } };
}
