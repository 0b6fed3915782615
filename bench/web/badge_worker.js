// The benchmark's worker: the page's core as the testing module builds it
// (the same code and flags as the shipped one, plus dremlin_badge), timing
// the stateless badge of dremlin-cli `rounds` times; or the box's memory
// after a picture opened, cropped and previewed as the page does it.
//   {bytes, names, rounds} -> {code, times, size}
//   {box: bytes} -> {code, memory, shape}
'use strict';
importScripts('dremlin-testing.js');

DremlinModule().then((api) => {
  const withBytes = (bytes, call) => {
    const at = api._dremlin_alloc(bytes.length);
    api.HEAPU8.set(bytes, at);
    try { return call(at, bytes.length); } finally { api._dremlin_free(at); }
  };
  self.onmessage = (event) => {
    if (event.data.box) {
      const code = withBytes(event.data.box, (at, size) => api._dremlin_box_open(at, size, 0));
      const shown = api._dremlin_box_show(0, 0, -1);
      api._dremlin_box_preview(240);
      api._dremlin_box_shape();
      const shape = new TextDecoder().decode(api.HEAPU8.slice(api._dremlin_result(), api._dremlin_result() + api._dremlin_result_size()));
      self.postMessage({ code: code || shown, memory: api.HEAPU8.buffer.byteLength, shape });
      return;
    }
    const { bytes, names, rounds } = event.data;
    const times = [];
    let code = 0;
    withBytes(new TextEncoder().encode(`${names}\0`), (namesAt) => withBytes(bytes, (at, size) => {
      for (let i = 0; i < rounds; ++i) {
        const started = performance.now();
        code = api._dremlin_badge(at, size, namesAt);
        times.push(performance.now() - started);
      }
    }));
    self.postMessage({ code, times, size: api._dremlin_result_size() });
  };
  self.postMessage({ ready: true });
});
