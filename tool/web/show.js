// Serves the page on 127.0.0.1:PORT and, for a machine without a desktop,
// shows it in headless Chromium: opens a picture, presses a badge, saves,
// and writes screenshots at a wide and at a phone's width.
//   node show.js SITE_DIR PORT PICTURE SHOTS_DIR SOURCE_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const [siteDir, port, picture, shots, sourceDir] = process.argv.slice(2);
const { serve } = require(path.join(__dirname, 'serve.js'));
const { Chromium, allowDownloads } = require(path.join(sourceDir, 'tests', 'support', 'chromium.js'));

async function main() {
  const { server, url } = await serve(siteDir, Number(port));
  console.log(`The page on ${url}`);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-show-'));
  const browser = await Chromium.launch();
  try {
    const page = await browser.newPage();
    const nextDownload = await allowDownloads(browser, downloads);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 860, height: 380, deviceScaleFactor: 1, mobile: false });
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    const steps = () => page.evaluate('Number(document.documentElement.dataset.steps || 0)');
    let before = await steps();
    await page.setFile('文件1', path.resolve(picture));
    await page.until(`Number(document.documentElement.dataset.steps || 0) > ${before}`);
    before = await steps();
    await page.click('按钮3');
    await page.until(`Number(document.documentElement.dataset.steps || 0) > ${before}`);
    const saved = nextDownload();
    await page.click('按钮2');
    const { name, bytes } = await saved;
    console.log(`Saved ${name}: ${bytes.length} bytes`);
    fs.mkdirSync(shots, { recursive: true });
    const wide = path.join(shots, 'web-wide.png');
    await page.evaluate('document.activeElement.blur(), true');
    await page.screenshot(wide);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 760, deviceScaleFactor: 2, mobile: true });
    await page.evaluate('new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))');
    const phone = path.join(shots, 'web-phone.png');
    await page.screenshot(phone);
    console.log('Screenshots:');
    console.log(`  ${wide}`);
    console.log(`  ${phone}`);
    if (name !== 'avatar.bmp' || bytes.length !== 30054) throw new Error('the save did not give avatar.bmp of 30,054 bytes');
  } finally {
    await browser.close();
    server.close();
    server.closeAllConnections();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`show: ${error.message}`);
  process.exit(1);
});
