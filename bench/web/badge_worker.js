// The benchmark's worker: the page's core as the testing module builds it
// (the same code and flags as the shipped one, plus dremlin_badge), timing
// the stateless badge of dremlin-cli `rounds` times.
//   {bytes, names, rounds} -> {code, times, size}
'use strict';
importScripts('dremlin-testing.js');

DremlinModule().then((api) => {
  const withBytes = (bytes, call) => {
    const at = api._dremlin_alloc(bytes.length);
    api.HEAPU8.set(bytes, at);
    try { return call(at, bytes.length); } finally { api._dremlin_free(at); }
  };
  self.onmessage = (event) => {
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
