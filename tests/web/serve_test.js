// The page's static server: files of the site, 404 for what is not there
// or lies outside it, 400 for an address that does not decode, and every
// request after such a one still answered.
//   node serve_test.js SOURCE_DIR
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [sourceDir] = process.argv.slice(2);
const { serve } = require(path.join(sourceDir, 'tool', 'web', 'serve.js'));

// A raw GET, so the address reaches the server exactly as written.
function get(port, address) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: address, method: 'GET' }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'],
                                         body: Buffer.concat(chunks).toString() }));
    });
    request.on('error', reject);
    request.end();
  });
}

async function main() {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-serve-'));
  const secret = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-secret-'));
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'main.js'), 'export {};');
  fs.mkdirSync(path.join(site, 'folder'));
  fs.writeFileSync(path.join(secret, 'key'), 'secret');
  const { server } = await serve(site, 0);
  const port = server.address().port;
  const rows = [
    // address, status, body or type
    ['/', 200, '<p>page</p>'],
    ['/index.html', 200, '<p>page</p>'],
    ['/main.js', 200, 'text/javascript; charset=utf-8'],
    ['/missing.png', 404],
    ['/folder', 404],
    [`/../${path.basename(secret)}/key`, 404],
    [`/%2e%2e/${path.basename(secret)}/key`, 404],
    ['/%E0%A4%A', 400],
    ['/%', 400],
    ['/%FF', 400],
    ['/index.html', 200, '<p>page</p>'],
  ];
  let failures = 0;
  try {
    for (const [address, status, expected] of rows) {
      const answer = await get(port, address);
      const ok = answer.status === status &&
                 (expected === undefined || answer.body === expected || answer.type === expected);
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${address}: ${answer.status}`);
      if (!ok) ++failures;
    }
  } finally {
    server.close();
    server.closeAllConnections();
    fs.rmSync(site, { recursive: true, force: true });
    fs.rmSync(secret, { recursive: true, force: true });
  }
  assert.strictEqual(failures, 0, `${failures} failed`);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
