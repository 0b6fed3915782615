// The page's half of bench/web/run: measures in headless Chromium and
// prints every figure beside its goal or peer, and the ratio.
//   node page.js SITE_DIR PHOTO ROUNDS NATIVE_MS_FILE SOURCE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [siteDir, photo, rounds, nativeFile, sourceDir] = process.argv.slice(2);
const { serve } = require(path.join(sourceDir, 'tool', 'web', 'serve.js'));
const { Chromium } = require(path.join(sourceDir, 'tests', 'support', 'chromium.js'));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const row = (what, ours, peer, unit, goal) => {
  const ratio = ours / peer;
  console.log(`${what.padEnd(44)} ${ours.toFixed(1).padStart(9)} ${unit}  vs ${peer.toFixed(1).padStart(9)} ${unit}` +
              `  ratio ${ratio.toFixed(2)}  (goal ${goal}: ${ratio <= Number(goal.replace(/[^0-9.]/g, '')) ? 'met' : 'NOT met'})`);
};

async function firstPicture(browser, url, again) {
  const page = await browser.newPage();
  if (again) await page.navigate('about:blank');
  await page.navigate(url);
  await page.until("document.documentElement.dataset.state === 'ready' && document.documentElement.dataset.offline === 'ready'");
  return page.evaluate('window.dremlinFirstPictureMs');
}

async function main() {
  // Size: what a browser fetches, each file compressed as a server would.
  let bytes = 0;
  for (const name of fs.readdirSync(siteDir)) bytes += zlib.gzipSync(fs.readFileSync(path.join(siteDir, name)), { level: 9 }).length;
  console.log('figure                                           ours            goal/peer');
  row('site size, gzipped', bytes / 1024, 300, 'KB', '<= 1.0');

  const { server, url } = await serve(siteDir, 0);
  const browser = await Chromium.launch();
  try {
    const first = await firstPicture(browser, url, false);
    const warm = await firstPicture(browser, url, true);
    row('first picture shown, fresh profile', first, 1000, 'ms', '<= 1.0');
    row('first picture shown, from the service worker', warm, 1000, 'ms', '<= 1.0');

    // The badge call in the page's own worker, as the page runs it.
    const page = await browser.newPage();
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    const photoBytes = fs.readFileSync(photo).toString('base64');
    const times = await page.evaluate(`(async () => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(photoBytes)}), (c) => c.charCodeAt(0));
      const worker = new Worker('dremlin.js');
      worker.postMessage({ op: 'module', module: null });
      await new Promise((resolve) => { worker.onmessage = (e) => { if (e.data.op === 'ready') resolve(); }; });
      const answer = await new Promise((resolve) => {
        worker.onmessage = (e) => resolve(e.data);
        worker.postMessage({ id: 1, op: 'timeBadge', names: 'phone', bytes, rounds: ${Number(rounds)} });
      });
      worker.terminate();
      if (answer.code !== 0 || answer.snapshot.length !== 30054) throw new Error('the badge failed');
      return answer.times;
    })()`);
    const native = fs.readFileSync(nativeFile, 'utf8').trim().split('\n').map(Number);
    // The first round of each side warms its heap: the medians leave it aside.
    row('badge of a 4000 x 3000 JPEG (median)', median(times.slice(1)), median(native.slice(1)), 'ms', '<= 3.0');
  } finally {
    await browser.close();
    server.close();
    server.closeAllConnections();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
