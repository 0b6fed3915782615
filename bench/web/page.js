// The page's half of bench/web/run: measures in headless Chromium and
// prints every figure beside its goal or peer, and the ratio. The badge is
// timed in a worker of its own over the testing module, served beside a
// copy of the site; the shipped site has no call that only a benchmark makes.
//   node page.js SITE_DIR TESTING_DIR PHOTO ROUNDS NATIVE_MS_FILE SOURCE_DIR CLI HUGE_PHOTO
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const [siteDir, testingDir, photo, rounds, nativeFile, sourceDir, cli, hugePhoto] = process.argv.slice(2);
const { execFileSync } = require('child_process');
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
  const sizes = [];
  for (const name of fs.readdirSync(siteDir).sort()) {
    const size = zlib.gzipSync(fs.readFileSync(path.join(siteDir, name)), { level: 9 }).length;
    sizes.push(`${name} ${(size / 1024).toFixed(1)}`);
    bytes += size;
  }
  console.log('figure                                           ours            goal/peer');
  row('site size, gzipped', bytes / 1024, 220, 'KB', '<= 1.0');
  console.log(`  (KB gzipped: ${sizes.join(', ')})`);

  // The site and, beside it, what only the benchmark loads.
  const served = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-bench-site-'));
  process.on('exit', () => fs.rmSync(served, { recursive: true, force: true }));
  for (const name of fs.readdirSync(siteDir)) fs.copyFileSync(path.join(siteDir, name), path.join(served, name));
  for (const name of ['dremlin-testing.js', 'dremlin-testing.wasm']) {
    fs.copyFileSync(path.join(testingDir, name), path.join(served, name));
  }
  fs.copyFileSync(path.join(sourceDir, 'bench', 'web', 'badge_worker.js'), path.join(served, 'badge_worker.js'));

  const { server, url } = await serve(served, 0);
  const browser = await Chromium.launch();
  try {
    const first = await firstPicture(browser, url, false);
    const warm = await firstPicture(browser, url, true);
    row('first picture shown, fresh profile', first, 500, 'ms', '<= 1.0');
    row('first picture shown, from the service worker', warm, 500, 'ms', '<= 1.0');

    // The badge call in a worker, as the page's worker runs the core.
    const page = await browser.newPage();
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    const photoBytes = fs.readFileSync(photo).toString('base64');
    const times = await page.evaluate(`(async () => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(photoBytes)}), (c) => c.charCodeAt(0));
      const worker = new Worker('badge_worker.js');
      await new Promise((resolve) => { worker.onmessage = (e) => { if (e.data.ready) resolve(); }; });
      const answer = await new Promise((resolve) => {
        worker.onmessage = (e) => resolve(e.data);
        worker.postMessage({ names: 'phone', bytes, rounds: ${Number(rounds)} });
      });
      worker.terminate();
      if (answer.code !== 0 || answer.size !== 30054) throw new Error('the badge failed');
      return answer.times;
    })()`);
    const native = fs.readFileSync(nativeFile, 'utf8').trim().split('\n').map(Number);
    // The first round of each side warms its heap: the medians leave it aside.
    row('badge of a 4000 x 3000 JPEG (median)', median(times.slice(1)), median(native.slice(1)), 'ms', '<= 3.0');

    // The photo picked on the resize pane while it crops, until its square
    // is shown, against the native command for that square.
    await page.evaluate("localStorage.setItem('tavrin.resize.shape', 'crop'), true");
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    const cropTimes = [];
    const cropRounds = Math.max(2, Math.min(5, Number(rounds)));
    for (let i = 0; i < cropRounds; ++i) {
      await page.evaluate(`(() => {
        const root = document.documentElement;
        const steps = Number(root.dataset.steps || 0);
        window.cropTimed = new Promise((resolve) => {
          document.getElementById('文件8').addEventListener('change', () => {
            const picked = performance.now();
            const observer = new MutationObserver(() => {
              if (Number(root.dataset.steps || 0) > steps && root.dataset.busy === '0') {
                observer.disconnect();
                resolve(performance.now() - picked);
              }
            });
            observer.observe(root, { attributes: true });
          }, { once: true, capture: true });
        });
        return true;
      })()`);
      await page.setFile('文件8', photo);
      cropTimes.push(await page.evaluate('window.cropTimed'));
    }
    const square = await page.evaluate('document.documentElement.dataset.square');
    const out = path.join(os.tmpdir(), `tavrin-bench-crop-${process.pid}.bmp`);
    const nativeCrop = [];
    for (let i = 0; i < cropRounds; ++i) {
      const started = process.hrtime.bigint();
      execFileSync(cli, ['resize', '--crop', square, photo, out], { stdio: 'ignore' });
      nativeCrop.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
    fs.rmSync(out, { force: true });
    row(`picked to its square (${square}) shown (median)`, median(cropTimes), median(nativeCrop), 'ms', '<= 2.0');

    // The core's memory after a 48-megapixel photo tagged 6, opened in the
    // box, cropped and previewed as the page does, in a fresh module.
    const huge = fs.readFileSync(hugePhoto);
    const tiff = Buffer.from([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0]);
    const exif = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
    const length = Buffer.alloc(2);
    length.writeUInt16BE(exif.length + 2);
    const tagged = Buffer.concat([huge.subarray(0, 2), Buffer.from([0xff, 0xe1]), length, exif, huge.subarray(2)]);
    const memory = await page.evaluate(`(async () => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(tagged.toString('base64'))}), (c) => c.charCodeAt(0));
      const worker = new Worker('badge_worker.js');
      await new Promise((resolve) => { worker.onmessage = (e) => { if (e.data.ready) resolve(); }; });
      const answer = await new Promise((resolve) => {
        worker.onmessage = (e) => resolve(e.data);
        worker.postMessage({ box: bytes });
      });
      worker.terminate();
      if (answer.code !== 0) throw new Error('the box refused the photo: ' + answer.code);
      return answer;
    })()`);
    row(`memory after a 48 MP photo tagged 6 (${memory.shape})`, memory.memory / 1048576, 64, 'MiB', '<= 1.0');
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
