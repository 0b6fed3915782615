// The page in headless Chromium, used as a person uses it: files set on the
// pickers, real clicks and key presses, downloads compared byte for byte
// with dremlin-cli. After load the network is cut (the server stops) and
// the page must neither ask for anything nor stop working, also when
// loaded again.
//   node page_test.js SITE_DIR DREMLIN_CLI SOURCE_DIR
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [siteDir, cli, sourceDir] = process.argv.slice(2);
const { serve } = require(path.join(sourceDir, 'tool', 'web', 'serve.js'));
const { Chromium, allowDownloads } = require(path.join(sourceDir, 'tests', 'support', 'chromium.js'));

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-page-'));
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);

let failures = 0;
function check(what, ok, detail) {
  if (!ok) {
    ++failures;
    console.error(`FAIL ${what}${detail !== undefined ? `: ${detail}` : ''}`);
  } else {
    console.log(`ok   ${what}`);
  }
}

function native(args) {
  const out = path.join(work, 'native.bmp');
  execFileSync(cli, args.map((arg) => (arg === '@OUT' ? out : arg)),
    { stdio: ['ignore', 'ignore', 'ignore'], env: Object.assign({}, process.env, { ASAN_OPTIONS: 'detect_leaks=0' }) });
  return fs.readFileSync(out);
}

function sample(name, args, format = '') {
  const file = path.join(work, name);
  execFileSync('convert', [...args, format + file]);
  return file;
}

// A copy of a JPEG carrying a camera orientation tag: an Exif block (APP1)
// right after the start of the image, IFD0 with tag 0x0112 (SHORT, 1).
function tagged(file, name, value) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.from([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                            value, 0, 0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const length = Buffer.from([0, 0]);
  length.writeUInt16BE(body.length + 2);
  const out = path.join(work, name);
  fs.writeFileSync(out, Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1]), length, body, jpeg.subarray(2)]));
  return out;
}

async function main() {
  const portrait = path.join(sourceDir, 'tool', 'assets', 'sample-portrait.jpg');
  const photo = sample('photo.jpg', ['-size', '640x480', 'gradient:#204080-#f0c060', '-quality', '90']);
  const wide = sample('wide.bmp', ['-seed', '7', '-size', '200x100', 'plasma:fractal'], 'BMP3:');
  const gif = sample('playing.gif', ['-delay', '5', '-size', '80x60', 'xc:red', 'xc:lime', 'xc:blue', '-loop', '0']);
  const hostile = path.join(sourceDir, 'tests', 'data', 'crashers', 'bmp', 'huge-dimensions.bmp');

  const { server, url } = await serve(siteDir, 0);
  const browser = await Chromium.launch();
  try {
    const page = await browser.newPage();
    const nextDownload = await allowDownloads(browser, downloads);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false });
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready' && document.documentElement.dataset.offline === 'ready'");
    check('the page is ready, its service worker too', true);
    check('without file sharing 分享 is not shown', await page.evaluate(
      "['按钮2-share', '按钮7-share'].every((id) => getComputedStyle(document.getElementById(id)).display === 'none')"));
    const steps = () => page.evaluate('Number(document.documentElement.dataset.steps || 0)');
    const stepDone = async (before) => page.until(`Number(document.documentElement.dataset.steps || 0) > ${before}`);

    // From here on nothing may be fetched, and nothing can be.
    const requests = [];
    await page.send('Network.enable');
    const stopCounting = page.on('Network.requestWillBeSent', (params) => requests.push(params.request.url));
    server.close();
    server.closeAllConnections();

    // The window's keyboard order: round its controls, wrapping both ways;
    // the page's own controls lie beside them, reached with the arrow keys.
    await page.evaluate('document.activeElement && document.activeElement.blur(), true');
    const focused = () => page.evaluate('document.activeElement.id');
    const order = [];
    for (let i = 0; i < 11; ++i) {
      await page.key('Tab', 'Tab', 9);
      order.push(await focused());
    }
    const expectedOrder = ['动画框1', '按钮1', '按钮2', '按钮3', '按钮4', '按钮5', '按钮6', '按钮8', '按钮7', '动画框1', '按钮1'];
    check('Tab goes round the controls in the window\'s order', order.join() === expectedOrder.join(), order.join());
    await page.key('Tab', 'Tab', 9, 8);
    await page.key('Tab', 'Tab', 9, 8);
    check('Shift+Tab from 动画框1 goes to 按钮7', await focused() === '按钮7', await focused());
    const beside = [];
    for (const [key, code] of [['ArrowRight', 39], ['ArrowRight', 39], ['ArrowRight', 39], ['ArrowLeft', 37]]) {
      await page.key(key, key, code);
      beside.push(await focused());
    }
    check('the arrows reach the controls beside 按钮7', beside.join() === '按钮7-png,用在左边,用在左边,按钮7-png', beside.join());
    await page.key('Tab', 'Tab', 9);
    check('Tab from beside 按钮7 goes on round the window\'s controls', await focused() === '动画框1', await focused());
    await page.evaluate("document.getElementById('按钮2').focus(), true");
    await page.key('ArrowRight', 'ArrowRight', 39);
    await page.key('Tab', 'Tab', 9, 8);
    check('Shift+Tab from beside 按钮2 goes back to it', await focused() === '按钮2', await focused());
    check('按钮1, 2, 7 and 8 use 宋体 of 12 pixels', await page.evaluate(`['按钮1', '按钮2', '按钮7', '按钮8'].every((id) => {
      const style = getComputedStyle(document.getElementById(id));
      return style.fontSize === '12px' && /^"?SimSun/.test(style.fontFamily);
    })`));
    check('pictures have text alternatives', await page.evaluate(
      "[...document.querySelectorAll('canvas')].every((c) => c.getAttribute('role') === 'img' && c.getAttribute('aria-label'))"));

    // 保存图片 right after start: the sample portrait as the window saves it.
    let download = nextDownload();
    await page.click('按钮2');
    let saved = await download;
    check('the first save is the sample portrait', saved.bytes.equals(native(['decode', portrait, '@OUT'])));
    check('it is named avatar.bmp', saved.name === 'avatar.bmp', saved.name);

    // A picture on 文件1, badges pressed, saved.
    let before = await steps();
    await page.setFile('文件1', photo);
    await stepDone(before);
    for (const id of ['按钮4', '按钮3']) {
      before = await steps();
      await page.click(id);
      await stepDone(before);
    }
    download = nextDownload();
    await page.click('按钮2');
    saved = await download;
    check('badges on a photo: the bytes of dremlin-cli badge', saved.bytes.equals(native(['badge', 'red-diamond,phone', photo, '@OUT'])));

    // The PNG beside it: the same pixels.
    download = nextDownload();
    await page.click('按钮2-png');
    const png = await download;
    const pngFile = path.join(work, 'avatar.png');
    fs.writeFileSync(pngFile, png.bytes);
    const bmpFile = path.join(work, 'avatar.bmp');
    fs.writeFileSync(bmpFile, saved.bytes);
    check('the PNG is avatar.png', png.name === 'avatar.png', png.name);
    check('the PNG holds the same pixels', native(['badge', 'svip', pngFile, '@OUT']).equals(native(['badge', 'svip', bmpFile, '@OUT'])));

    // The resize pane.
    before = await steps();
    await page.setFile('文件8', wide);
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check('the resize pane saves what dremlin-cli resize writes', saved.bytes.equals(native(['resize', wide, '@OUT'])));

    // 用在左边: the box's snapshot on the canvas, exactly as saving it and
    // opening the saved file with 按钮1.
    const boxSaved = path.join(work, 'box-avatar.bmp');
    fs.writeFileSync(boxSaved, saved.bytes);
    const viaCanvas = [];
    for (const open of [async () => page.click('用在左边'), async () => page.setFile('文件1', boxSaved)]) {
      before = await steps();
      await open();
      await stepDone(before);
      before = await steps();
      await page.click('按钮3');
      await stepDone(before);
      download = nextDownload();
      await page.click('按钮2');
      viaCanvas.push((await download).bytes);
    }
    check('用在左边 gives what saving and opening on the left gives', viaCanvas[0].equals(viaCanvas[1]));
    check('... the bytes of dremlin-cli badge of the saved file', viaCanvas[0].equals(native(['badge', 'phone', boxSaved, '@OUT'])));

    // A picture pasted while the canvas's pane holds the focus opens there.
    await page.click('动画框1');
    before = await steps();
    await page.evaluate(`(() => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(fs.readFileSync(wide).toString('base64'))}), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], 'pasted.bmp', { type: 'image/bmp' }));
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
      return true;
    })()`);
    await stepDone(before);
    before = await steps();
    await page.click('按钮6');
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮2');
    saved = await download;
    check('a pasted picture opens on the canvas', saved.bytes.equals(native(['badge', 'svip', wide, '@OUT'])));

    // A file dropped on the pane opens there.
    before = await steps();
    await page.dropFile('右窗格', photo);
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check('a file dropped on the resize pane opens there', saved.bytes.equals(native(['resize', photo, '@OUT'])));

    // A GIF plays in the box; a save records the image shown.
    before = await steps();
    await page.setFile('文件8', gif);
    await stepDone(before);
    const frames = await page.evaluate('Number(document.documentElement.dataset.frames || 0)');
    await page.until(`Number(document.documentElement.dataset.frames || 0) >= ${frames + 3}`);
    check('the GIF plays', true);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    const colours = [[0, 0, 255], [0, 255, 0], [255, 0, 0]].map(([b, g, r]) => {
      const bytes = Buffer.from(native(['resize', gif, '@OUT']));
      for (let at = 54; at < bytes.length; at += 3) { bytes[at] = b; bytes[at + 1] = g; bytes[at + 2] = r; }
      return bytes;
    });
    check('a save while the GIF plays records one of its images', colours.some((c) => c.equals(saved.bytes)));

    // A hostile picture: the message, and the page goes on answering.
    before = await steps();
    await page.setFile('文件1', hostile);
    await stepDone(before);
    const said = await page.evaluate("document.getElementById('消息').textContent");
    check('a refused picture shows a message in Chinese', /无法打开/.test(said), said);
    before = await steps();
    await page.click('按钮5');
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮2');
    saved = await download;
    // The window keeps the refused bytes as its picture: the badge shows the
    // earlier pictures under the member overlay.
    check('the page still answers after it', saved.bytes.length === 30054);

    // Nothing was fetched after load.
    stopCounting();
    check('no request after load', requests.length === 0, requests.join(' '));

    // Loaded again without a server: the service worker answers.
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    before = await steps();
    await page.setFile('文件1', portrait);
    await stepDone(before);
    before = await steps();
    await page.click('按钮6');
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮2');
    saved = await download;
    check('offline, the page works as before', saved.bytes.equals(native(['badge', 'svip', portrait, '@OUT'])));

    // A file beyond the largest the tool reads is not read: the pane takes
    // empty bytes, as the window does for a file it cannot read, and says why.
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    const huge = path.join(work, 'huge.jpg');
    fs.closeSync(fs.openSync(huge, 'w'));
    fs.truncateSync(huge, 256 * 1024 * 1024 + 1);  // sparse: nothing written
    const empty = path.join(work, 'empty.jpg');
    fs.writeFileSync(empty, Buffer.alloc(0));
    before = await steps();
    await page.setFile('文件1', huge);
    await stepDone(before);
    const tooLarge = await page.evaluate("document.getElementById('消息').textContent");
    check('a file beyond the limit is refused as too large', tooLarge === '无法打开：图片太大。', tooLarge);
    before = await steps();
    await page.click('按钮3');
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮2');
    saved = await download;
    check('... and the canvas holds empty bytes', saved.bytes.equals(native(['badge', 'phone', empty, '@OUT'])));
    before = await steps();
    await page.setFile('文件8', huge);
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check('... and the box shows its background', saved.bytes.equals(native(['resize', empty, '@OUT'])));

    // Photos upright: a photo stored 160 x 120 whose tag turns it (6) or
    // mirrors it about a diagonal (7) shows upright in the box and on the
    // canvas, as dremlin-cli --upright writes it.
    const stored = sample('stored.jpg', ['-seed', '3', '-size', '160x120', 'plasma:fractal', '-quality', '92']);
    const upright = [['6', tagged(stored, 'turned-6.jpg', 6)], ['7', tagged(stored, 'mirrored-7.jpg', 7)]];
    for (const [value, file] of upright) {
      before = await steps();
      await page.setFile('文件8', file);
      await stepDone(before);
      download = nextDownload();
      await page.click('按钮7');
      saved = await download;
      check(`the box shows a photo tagged ${value} upright: dremlin-cli resize --upright`,
        saved.bytes.equals(native(['resize', '--upright', file, '@OUT'])));
      check(`... which is not the photo as stored (${value})`, !saved.bytes.equals(native(['resize', file, '@OUT'])));
      before = await steps();
      await page.setFile('文件1', file);
      await stepDone(before);
      before = await steps();
      await page.click('按钮4');
      await stepDone(before);
      download = nextDownload();
      await page.click('按钮2');
      saved = await download;
      check(`the canvas takes a photo tagged ${value} upright: dremlin-cli badge --upright`,
        saved.bytes.equals(native(['badge', '--upright', 'red-diamond', file, '@OUT'])));
    }

    // 裁成正方形 on the photo tagged 6 (upright 120 x 160): the largest
    // centred square first, then moved and sized by keys, a finger and two.
    const [, turned] = upright[0];
    before = await steps();
    await page.setFile('文件8', turned);
    await stepDone(before);
    before = await steps();
    await page.click('裁成正方形');
    await stepDone(before);
    const dataset = (name) => page.evaluate(`document.documentElement.dataset.${name} || ''`);
    const settled = () => page.until("document.documentElement.dataset.busy === '0' && " +
      'document.documentElement.dataset.square === document.documentElement.dataset.chosen');
    check('the square starts as the largest centred one on the upright photo', await dataset('square') === '0,20,120',
      await dataset('square'));
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check('... and the box saves dremlin-cli resize --upright --crop 0,20,120',
      saved.bytes.equals(native(['resize', '--upright', '--crop', '0,20,120', turned, '@OUT'])));
    check('裁成正方形 is pressed', await page.evaluate("document.getElementById('裁成正方形').getAttribute('aria-pressed')") === 'true');

    await page.evaluate("document.getElementById('按钮8').focus(), true");
    await page.key('ArrowRight', 'ArrowRight', 39);
    await page.key('ArrowRight', 'ArrowRight', 39);
    check('the arrows reach 裁成正方形 and the square beside 按钮8', await focused() === '裁剪', await focused());
    for (const [key, code, keyCode] of [['-', 'Minus', 189], ['-', 'Minus', 189], ['-', 'Minus', 189],
      ['ArrowDown', 'ArrowDown', 40], ['ArrowRight', 'ArrowRight', 39], ['ArrowRight', 'ArrowRight', 39]]) {
      await page.key(key, code, keyCode);
    }
    await settled();
    const byKeys = await dataset('square');
    // Smaller by a tenth three times about the centre (120, 109, 99, 90),
    // then down one step and right two (a twentieth of the side).
    check('- shrinks the square, the arrows move it', byKeys === '26,41,90', byKeys);
    await page.key('+', 'Equal', 187, 8);
    await settled();
    // Larger by a tenth about its centre, kept inside the picture's width.
    check('+ grows it', await dataset('square') === '21,37,99', await dataset('square'));

    // A finger drags it, two fingers pinch it, through Chromium's touch emulation.
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
    const area = await page.evaluate(`(() => {
      document.getElementById('裁剪').scrollIntoView({ block: 'center' });
      const r = document.getElementById('裁剪图').getBoundingClientRect();
      return { x: r.left, y: r.top };
    })()`);
    const touch = (type, points) => page.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], id) => ({ x: area.x + x, y: area.y + y, id })) });
    await touch('touchStart', [[40, 60]]);
    for (let i = 1; i <= 4; ++i) await touch('touchMove', [[40 - 2 * i, 60 + 3 * i]]);
    await touch('touchEnd', []);
    await settled();
    const dragged = (await dataset('square')).split(',').map(Number);
    check('a finger drags the square', dragged[2] === 99 && dragged[0] < 21 && dragged[1] > 37, dragged.join());
    await touch('touchStart', [[30, 60], [60, 60]]);
    await touch('touchMove', [[25, 60], [65, 60]]);
    await touch('touchMove', [[20, 60], [70, 60]]);
    await touch('touchEnd', []);
    await settled();
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    const pinched = await dataset('square');
    check('two fingers pinched apart grow the square', Number(pinched.split(',')[2]) > 99, pinched);

    // The mouse: the wheel turned towards the person shrinks it, a drag moves it.
    const mouse = (type, x, y, extra = {}) => page.send('Input.dispatchMouseEvent',
      Object.assign({ type, x: area.x + x, y: area.y + y, button: 'left', clickCount: 1 }, extra));
    await mouse('mouseWheel', 60, 60, { button: 'none', deltaX: 0, deltaY: 100 });
    await settled();
    const wheeled = await dataset('square');
    check('the wheel shrinks the square', wheeled === '6,41,109', wheeled);
    await mouse('mouseMoved', 60, 60);
    await mouse('mousePressed', 60, 60);
    for (let i = 1; i <= 3; ++i) await mouse('mouseMoved', 60 + 2 * i, 60 - 3 * i);
    await mouse('mouseReleased', 66, 51);
    await settled();
    const moved = await dataset('square');
    const [movedX, movedY, movedSide] = moved.split(',').map(Number);
    check('a mouse drags it', movedX > 6 && movedY < 41 && movedSide === 109, moved);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check(`the cropped box saves dremlin-cli resize --upright --crop ${moved}`,
      saved.bytes.equals(native(['resize', '--upright', '--crop', moved, turned, '@OUT'])));

    // The choice is kept on the device: loaded again, the pane crops.
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    check('loaded again, 裁成正方形 is still chosen',
      await page.evaluate("document.getElementById('裁成正方形').getAttribute('aria-pressed') === 'true' && !document.getElementById('裁剪').hidden"));
    before = await steps();
    await page.setFile('文件8', stored);
    await stepDone(before);
    download = nextDownload();
    await page.click('按钮7');
    saved = await download;
    check('... and a picture opened then shows its largest centred square',
      saved.bytes.equals(native(['resize', '--crop', '20,0,120', stored, '@OUT'])));

    // A phone's width stacks the panes; the pictures stay whole multiples.
    await page.send('Emulation.setDeviceMetricsOverride', { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
    const layout = await page.evaluate(`(() => {
      const left = document.getElementById('左窗格').getBoundingClientRect();
      const right = document.getElementById('右窗格').getBoundingClientRect();
      const canvas = document.getElementById('动画框1').getBoundingClientRect();
      return { stacked: right.top >= left.bottom, fits: document.documentElement.scrollWidth <= 360,
               device: canvas.width * devicePixelRatio };
    })()`);
    check('at 360 px the panes are stacked and fit', layout.stacked && layout.fits, JSON.stringify(layout));
    check('the canvas is shown at a whole factor', layout.device % 100 === 0, layout.device);
    const small = await page.evaluate(`[...document.querySelectorAll('button')].filter((b) => !b.hidden).map((b) => {
      const r = b.getBoundingClientRect();
      return r.width >= 44 && r.height >= 44 ? '' : b.id + ' ' + r.width + 'x' + r.height;
    }).filter(Boolean).join(', ')`);
    check('at 360 px every control is at least 44 x 44', small === '', small);
    check('taps do not wait for a double tap', await page.evaluate("getComputedStyle(document.documentElement).touchAction === 'manipulation'"));

    // Where the browser can share files: a stand-in for the share sheet,
    // there before the page's scripts, records what it is given; the page
    // comes back from its service worker with a finger for a pointer.
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `
      window.shared = [];
      window.shareAnswer = 'ok';
      navigator.canShare = (data) => !!(data && data.files && data.files.every((f) => f instanceof File));
      navigator.share = async (data) => {
        const files = await Promise.all(data.files.map(async (f) =>
          ({ name: f.name, type: f.type, bytes: [...new Uint8Array(await f.arrayBuffer())] })));
        window.shared.push(files);
        document.documentElement.dataset.shared = String(window.shared.length);
        if (window.shareAnswer === 'cancel') throw new DOMException('cancelled', 'AbortError');
        if (window.shareAnswer === 'fail') throw new DOMException('no app takes it', 'NotAllowedError');
      };` });
    await page.navigate(url);
    await page.until("document.documentElement.dataset.state === 'ready'");
    check('where files can be shared 分享 is shown beside both saves', await page.evaluate(
      "['按钮2-share', '按钮7-share'].every((id) => { const b = document.getElementById(id); return !b.hidden && b.textContent === '分享'; })"));
    const phone = await page.evaluate(`(() => {
      const at = (id) => document.getElementById(id).getBoundingClientRect();
      const row = (a, b) => Math.abs(at(a).top - at(b).top) < 1 && at(a).left < at(b).left;
      return { coarse: matchMedia('(pointer: coarse)').matches,
               first: row('按钮2-png', '按钮2') && row('按钮7-png', '按钮7'),
               share: row('按钮2', '按钮2-share') && row('按钮7', '按钮7-share'),
               size: ['按钮2-share', '按钮7-share'].every((id) => at(id).width >= 44 && at(id).height >= 44) };
    })()`);
    check('on a phone PNG comes before the BMP save, 分享 after it, a finger\'s size',
      phone.coarse && phone.first && phone.share && phone.size, JSON.stringify(phone));
    await page.evaluate("document.getElementById('按钮2').focus(), true");
    const reached = [];
    for (let i = 0; i < 2; ++i) {
      await page.key('ArrowRight', 'ArrowRight', 39);
      reached.push(await focused());
    }
    await page.key('Tab', 'Tab', 9);
    reached.push(await focused());
    check('分享 is reached with the arrows, outside the Tab round', reached.join() === '按钮2-png,按钮2-share,按钮3', reached.join());

    const sharedCount = () => page.evaluate('window.shared.length');
    const share = async (id) => {
      const count = await sharedCount();
      await page.click(id);
      await page.until(`Number(document.documentElement.dataset.shared || 0) > ${count}`);
      return page.evaluate('window.shared[window.shared.length - 1]');
    };
    before = await steps();
    await page.click('按钮5');
    await stepDone(before);
    const told = () => page.evaluate("[document.getElementById('消息').textContent, document.getElementById('消息').className]");
    const quiet = await told();
    await page.evaluate("window.shareAnswer = 'cancel', true");
    await share('按钮2-share');
    check('a cancelled share says nothing', JSON.stringify(await told()) === JSON.stringify(quiet), await told());
    await page.evaluate("window.shareAnswer = 'fail', true");
    await share('按钮2-share');
    await page.until("document.getElementById('消息').classList.contains('refused')");
    check('a failed share says so', (await told())[0].includes('分享'), await told());
    await page.evaluate("window.shareAnswer = 'ok', true");
    if (await page.evaluate("document.getElementById('裁成正方形').getAttribute('aria-pressed') === 'true'")) {
      before = await steps();
      await page.click('裁成正方形');
      await stepDone(before);
    }
    before = await steps();
    await page.setFile('文件8', wide);
    await stepDone(before);
    for (const [pane, expected] of [['按钮2', native(['badge', 'member', portrait, '@OUT'])], ['按钮7', native(['resize', wide, '@OUT'])]]) {
      const files = await share(`${pane}-share`);
      download = nextDownload();
      await page.click(`${pane}-png`);
      const pngSaved = await download;
      const one = files.length === 1 ? files[0] : {};
      const bytes = Buffer.from(one.bytes || []);
      check(`${pane}: 分享 hands over one avatar.png of type image/png`,
        files.length === 1 && one.name === 'avatar.png' && one.type === 'image/png', JSON.stringify(files.map((f) => [f.name, f.type])));
      check(`${pane}: the shared bytes are the PNG saved beside it`, bytes.equals(pngSaved.bytes));
      const sharedFile = path.join(work, 'shared.png');
      fs.writeFileSync(sharedFile, bytes);
      const bmpFile = path.join(work, 'shared-native.bmp');
      fs.writeFileSync(bmpFile, expected);
      check(`${pane}: the shared PNG holds the pixels of dremlin-cli`,
        native(['badge', 'svip', sharedFile, '@OUT']).equals(native(['badge', 'svip', bmpFile, '@OUT'])));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'all passed' : `${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
