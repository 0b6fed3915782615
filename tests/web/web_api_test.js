// The page's C interface under node against the native core (dremlin-cli)
// on a table of pictures: the artwork, samples of each format made by public
// tools, and the crasher files. Every snapshot must be the same bytes. The
// testing module (the shipped core plus the calls only tests make) runs
// here; of the shipped module only its exports are checked.
//   node web_api_test.js SITE_DIR TESTING_DIR DREMLIN_CLI SOURCE_DIR
'use strict';
const assert = require('assert');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [siteDir, testingDir, cli, sourceDir] = process.argv.slice(2);
if (!fs.existsSync(cli)) {
  console.error(`the native dremlin-cli is not built: ${cli} (cmake --build --preset dev --target dremlin-cli)`);
  process.exit(1);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

// --- samples made by public tools from one picture of our own ---------------

// A picture with detail in every direction: gradients and a diagonal.
function ppm(width, height) {
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 3;
      pixels[at] = (x * 255 / Math.max(1, width - 1)) | 0;
      pixels[at + 1] = (y * 255 / Math.max(1, height - 1)) | 0;
      pixels[at + 2] = Math.abs(x - y) < 3 ? 255 : ((x ^ y) & 0x3f);
    }
  }
  return Buffer.concat([header, pixels]);
}

function write(name, bytes) {
  const file = path.join(work, name);
  fs.writeFileSync(file, bytes);
  return file;
}

function run(program, args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });
}

function samples() {
  const table = [];
  const base = write('base.ppm', ppm(150, 90));
  const square = write('square.ppm', ppm(100, 100));
  const small = write('small.ppm', ppm(50, 50));
  const frames = [0, 1, 2].map((i) => write(`frame${i}.ppm`, ppm(60 + 10 * i, 40 + 10 * i)));
  const add = (name, make) => {
    const file = path.join(work, name);
    make(file);
    table.push(file);
  };
  const cjpeg = (args, input) => (file) => run('cjpeg', [...args, '-outfile', file, input]);
  const convert = (args) => (file) => run('convert', [...args(file)]);
  add('baseline.jpg', cjpeg(['-quality', '85'], base));
  add('square.jpg', cjpeg(['-quality', '90'], square));
  add('progressive.jpg', cjpeg(['-progressive'], base));
  add('grey.jpg', cjpeg(['-grayscale'], base));
  add('restart.jpg', cjpeg(['-restart', '2'], base));
  add('big.jpg', cjpeg(['-quality', '80'], write('big.ppm', ppm(1600, 1200))));
  add('24.bmp', convert((f) => [base, `BMP3:${f}`]));
  add('square.bmp', convert((f) => [square, `BMP3:${f}`]));
  add('small.bmp', convert((f) => [small, `BMP3:${f}`]));
  add('8.bmp', convert((f) => [base, '-colors', '200', '-type', 'Palette', `BMP3:${f}`]));
  add('4.bmp', convert((f) => [base, '-colors', '12', '-type', 'Palette', `BMP3:${f}`]));
  add('1.bmp', convert((f) => [base, '-monochrome', `BMP3:${f}`]));
  add('32.bmp', convert((f) => [base, '-alpha', 'on', '-define', 'bmp:format=bmp4', `BMP:${f}`]));
  add('rle.bmp', convert((f) => [base, '-colors', '200', '-type', 'Palette', '-compress', 'RLE', `BMP3:${f}`]));
  add('still.gif', convert((f) => [base, `GIF:${f}`]));
  add('animated.gif', convert((f) => ['-delay', '10', '-dispose', 'Background', ...frames, '-loop', '0', `GIF:${f}`]));
  add('transparent.gif', convert((f) => ['-delay', '0', '-dispose', 'Previous', frames[2], '-transparent', 'black',
                                         frames[0], '-loop', '0', `GIF:${f}`]));
  add('8.pcx', convert((f) => [base, '-colors', '256', '-type', 'Palette', `PCX:${f}`]));
  add('1.pcx', convert((f) => [base, '-monochrome', `PCX:${f}`]));
  add('24.pcx', convert((f) => [base, `PCX:${f}`]));
  add('icon.ico', convert((f) => [square, '-resize', '32x32', `ICO:${f}`]));
  add('icons.ico', convert((f) => [square, '-define', 'icon:auto-resize=48,32,16', `ICO:${f}`]));
  add('cursor.cur', convert((f) => [square, '-resize', '32x32', `CUR:${f}`]));
  add('rgba.png', convert((f) => [base, '-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%', `PNG32:${f}`]));
  add('opaque.png', convert((f) => [square, `PNG24:${f}`]));
  add('palette.png', convert((f) => [base, '-colors', '16', `PNG8:${f}`]));
  table.push(write('empty.jpg', Buffer.alloc(0)));
  table.push(write('five.bmp', Buffer.from('BM\0\0\0')));
  table.push(write('text.txt', Buffer.from('not a picture at all\n')));
  return table;
}

function artwork() {
  const folder = path.join(sourceDir, 'tool', 'assets');
  return fs.readdirSync(folder).filter((name) => /\.(png|jpg|bmp|ico)$/.test(name)).sort()
    .map((name) => path.join(folder, name));
}

function crashers() {
  const folder = path.join(sourceDir, 'tests', 'data', 'crashers');
  const files = [];
  for (const format of fs.readdirSync(folder).sort()) {
    for (const name of fs.readdirSync(path.join(folder, format)).sort()) files.push(path.join(folder, format, name));
  }
  return files;
}

// --- the two sides ----------------------------------------------------------

function native(args) {
  const out = path.join(work, 'native.out');
  fs.rmSync(out, { force: true });
  const result = spawnSync(cli, [...args.map((arg) => (arg === '@OUT' ? out : arg))], {
    encoding: 'buffer',
    env: Object.assign({}, process.env, { ASAN_OPTIONS: 'detect_leaks=0' }),
  });
  return {
    status: result.status,
    stdout: result.stdout.toString(),
    out: fs.existsSync(out) ? fs.readFileSync(out) : null,
  };
}

async function main() {
  const DremlinModule = require(path.join(path.resolve(testingDir), 'dremlin-testing.js'));
  const api = await DremlinModule();
  const withBytes = (bytes, call) => {
    const at = api._dremlin_alloc(bytes.length);
    api.HEAPU8.set(bytes, at);
    try { return call(at, bytes.length); } finally { api._dremlin_free(at); }
  };
  const result = () => {
    const at = api._dremlin_result();
    return Buffer.from(api.HEAPU8.slice(at, at + api._dremlin_result_size()));
  };
  const text = (s) => new TextEncoder().encode(`${s}\0`);
  const buttons = { phone: '按钮3', 'red-diamond': '按钮4', member: '按钮5', svip: '按钮6' };

  const pictures = [...artwork(), ...samples(), ...crashers()];
  let failures = 0;
  let checks = 0;
  const check = (name, what, ok, detail) => {
    ++checks;
    if (!ok) {
      ++failures;
      console.error(`FAIL ${path.basename(name)}: ${what}${detail ? ` (${detail})` : ''}`);
    }
  };

  for (const file of pictures) {
    const bytes = fs.readFileSync(file);

    // info: the same answer, or both refuse.
    const info = native(['info', file]);
    const infoCode = withBytes(bytes, (at, size) => api._dremlin_info(at, size));
    if (info.status === 0) {
      check(file, 'info', infoCode === 0 && `${result().toString()}\n` === info.stdout,
            `${result().toString()} vs ${info.stdout.trim()}`);
    } else {
      check(file, 'info refused', infoCode !== 0);
    }

    // badge: one badge and several, stateless and on the kept canvas (the
    // page's, which shows photos upright).
    for (const names of ['phone', 'svip,member,red-diamond']) {
      const expected = native(['badge', names, file, '@OUT']);
      const upright = native(['badge', '--upright', names, file, '@OUT']);
      check(file, `badge ${names} runs natively`, expected.status === 0 && expected.out, `exit ${expected.status}`);
      const code = withBytes(text(names), (namesAt) =>
        withBytes(bytes, (at, size) => api._dremlin_badge(at, size, namesAt)));
      check(file, `badge ${names}`, code === 0 && expected.out && result().equals(expected.out));
      api._dremlin_canvas_start();
      withBytes(bytes, (at, size) => api._dremlin_canvas_open(at, size, 0));
      for (const name of names.split(',')) {
        withBytes(text(buttons[name]), (button) => api._dremlin_canvas_badge(button));
      }
      api._dremlin_canvas_snapshot();
      check(file, `canvas ${names}`, upright.out && result().equals(upright.out));
    }

    // resize: what the box saves straight after opening (the page shows
    // photos upright).
    const resized = native(['resize', file, '@OUT']);
    const why = withBytes(bytes, (at, size) => api._dremlin_resize(at, size));
    check(file, 'resize', resized.out && result().equals(resized.out));
    const upright = native(['resize', '--upright', file, '@OUT']);
    api._dremlin_box_start();
    const refused = withBytes(bytes, (at, size) => api._dremlin_box_open(at, size, 0));
    const said = result().toString();
    api._dremlin_box_snapshot();
    check(file, 'box', upright.out && result().equals(upright.out));
    // The words: why a picture is refused, in the page's language, exactly
    // when the box shows none of it.
    check(file, 'words', refused === (why === 0 ? 0 : 1) &&
          (refused ? /^无法打开：/ : /^已打开 /).test(said), `${refused} ${said} ${why}`);
  }

  // The box's square: the largest centred one, others inside the upright
  // picture, and back to the whole picture, each what dremlin-cli resize
  // --upright [--crop] writes; a square not inside changes nothing.
  const stored = write('stored.jpg', fs.readFileSync(path.join(work, 'baseline.jpg')));  // 150 x 90
  const cropped = [
    [stored, 150, 90, '30,0,90', ['0,0,1', '149,89,1', '60,0,90', '10,20,33']],
    [tagged(stored, 'turned-6.jpg', 6), 90, 150, '0,30,90', ['0,60,90', '7,100,50']],
    [tagged(stored, 'transverse-7.jpg', 7), 90, 150, '0,30,90', ['0,0,90', '40,3,17']],
    [tagged(stored, 'mirrored-2.jpg', 2), 150, 90, '30,0,90', ['5,5,80']],
    [path.join(work, 'animated.gif'), 60, 40, '10,0,40', ['0,0,40', '20,0,40', '3,4,5']],
    [path.join(work, '24.bmp'), 150, 90, '30,0,90', ['1,2,3']],
    [path.join(work, 'icon.ico'), 32, 32, '0,0,32', ['8,8,16']],
  ];
  const shape = () => {
    api._dremlin_box_shape();
    return result().toString();
  };
  const boxMatches = (args) => {
    api._dremlin_box_snapshot();
    const expected = native(['resize', '--upright', ...args, '@OUT']).out;
    return expected && result().equals(expected);
  };
  for (const [file, width, height, largest, squares] of cropped) {
    const bytes = fs.readFileSync(file);
    api._dremlin_box_start();
    withBytes(bytes, (at, size) => api._dremlin_box_open(at, size, 0));
    check(file, 'the whole picture, upright', shape() === `${width},${height},0,0,0`, shape());
    check(file, 'largest centred square', api._dremlin_box_show(0, 0, -1) === 0 && shape() === `${width},${height},${largest}`, shape());
    check(file, `crop ${largest}`, boxMatches(['--crop', largest, file]));
    for (const square of squares) {
      const [x, y, side] = square.split(',').map(Number);
      check(file, `show ${square}`, api._dremlin_box_show(x, y, side) === 0 && shape() === `${width},${height},${square}`, shape());
      check(file, `crop ${square}`, boxMatches(['--crop', square, file]));
    }
    const last = squares[squares.length - 1];
    for (const [x, y, side] of [[width - 9, 0, 10], [0, height, 1], [-1, 0, 5], [0, 0, Math.min(width, height) + 1]]) {
      check(file, `${x},${y},${side} is not inside`, api._dremlin_box_show(x, y, side) === -1 && shape() === `${width},${height},${last}`, shape());
    }
    // A picture opened while a square is shown shows its own largest one.
    withBytes(bytes, (at, size) => api._dremlin_box_open(at, size, 0));
    check(file, 'opened again: the largest centred square', shape() === `${width},${height},${largest}`, shape());
    // The picture to choose on: the upright picture within 240 pixels.
    check(file, 'preview', api._dremlin_box_preview(240) === 0);
    const preview = result();
    const [pw, ph] = [preview.readUInt16LE(0), preview.readUInt16LE(2)];
    const longest = Math.max(width, height);
    check(file, 'preview size', pw === Math.max(1, Math.floor(width * 240 / longest)) &&
          ph === Math.max(1, Math.floor(height * 240 / longest)) && preview.length === 4 + pw * ph * 4, `${pw} x ${ph}`);
    check(file, 'whole again', api._dremlin_box_show(0, 0, 0) === 0 && shape() === `${width},${height},0,0,0` &&
          boxMatches([file]));
  }
  // The canvas takes a tagged photo upright, as dremlin-cli badge --upright.
  for (const [file] of cropped.slice(1, 4)) {
    api._dremlin_canvas_start();
    withBytes(fs.readFileSync(file), (at, size) => api._dremlin_canvas_open(at, size, 0));
    withBytes(text('按钮5'), (button) => api._dremlin_canvas_badge(button));
    api._dremlin_canvas_snapshot();
    const expected = native(['badge', '--upright', 'member', file, '@OUT']).out;
    check(file, 'the canvas shows it upright', expected && result().equals(expected));
  }

  // No picture: no square and no preview.
  withBytes(Buffer.from('not a picture'), (at, size) => api._dremlin_box_open(at, size, 0));
  check('no picture', 'no square', api._dremlin_box_show(0, 0, -1) === -1 && shape() === '0,0,0,0,0', shape());
  check('no picture', 'no preview', api._dremlin_box_preview(240) === -1);
  check('no picture', 'the whole picture', api._dremlin_box_show(0, 0, 0) === 0);

  // A GIF in the box: its images in turn with their delays; the first is
  // what dremlin-cli resize gives.
  const gif = path.join(work, 'animated.gif');
  api._dremlin_box_start();
  assert.strictEqual(withBytes(fs.readFileSync(gif), (at, size) => api._dremlin_box_open(at, size, 0)), 0);
  assert.strictEqual(api._dremlin_box_animated(), 1);
  assert.strictEqual(api._dremlin_box_frames(4), 0);
  const frames = result();
  const frameSize = 100 * 100 * 3 + 4;
  check(gif, 'four images', frames.length === 4 * frameSize, `${frames.length} bytes`);
  const first = native(['resize', gif, '@OUT']).out;
  check(gif, 'first image', first && frames.subarray(0, frameSize - 4).equals(reverseRows(first.subarray(54))));
  for (let i = 0; i < 4; ++i) check(gif, `delay ${i}`, frames.readUInt32LE(i * frameSize + frameSize - 4) === 100);
  check(gif, 'images differ', !frames.subarray(0, frameSize - 4).equals(frames.subarray(frameSize, 2 * frameSize - 4)));
  check(gif, 'the fourth is the first again', frames.subarray(0, frameSize - 4).equals(frames.subarray(3 * frameSize, 4 * frameSize - 4)));
  // Late: the player shows the image due, skipping the ones in between.
  api._dremlin_box_start();
  withBytes(fs.readFileSync(gif), (at, size) => api._dremlin_box_open(at, size, 0));
  api._dremlin_box_play_start(1000);
  check(gif, 'next due', api._dremlin_box_next_due_ms() === 1100);
  check(gif, 'advance when late', api._dremlin_box_advance(1250) === 1);
  api._dremlin_box_snapshot();
  check(gif, 'late image', reverseRows(result().subarray(54)).equals(frames.subarray(2 * frameSize, 3 * frameSize - 4)));

  // PNG of a snapshot: the same pixels, as the canvas reads PNG bytes back.
  const portrait = path.join(sourceDir, 'tool', 'assets', 'sample-portrait.jpg');
  const snapshot = native(['badge', 'phone', portrait, '@OUT']).out;
  assert.strictEqual(withBytes(snapshot, (at, size) => api._dremlin_png_of_snapshot(at, size)), 0);
  const png = result();
  check('avatar.png', 'PNG signature', png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
  const pngFile = write('avatar.png', png);
  const bmpFile = write('avatar.bmp', snapshot);
  const fromPng = native(['badge', 'member', pngFile, '@OUT']).out;
  const fromBmp = native(['badge', 'member', bmpFile, '@OUT']).out;
  check('avatar.png', 'same pixels as the BMP', fromPng && fromBmp && fromPng.equals(fromBmp));
  check('avatar.png', 'refuses other bytes', withBytes(Buffer.from('BM'), (at, size) => api._dremlin_png_of_snapshot(at, size)) !== 0);
  check('badge', 'unknown badge', withBytes(text('crown'), (n) => withBytes(snapshot, (at, size) => api._dremlin_badge(at, size, n))) === -1);

  // A file the page could not read, or did not (beyond the largest file the
  // tool reads): the pane takes empty bytes, as the window does, and says why.
  const empty = write('unread.jpg', Buffer.alloc(0));
  const largest = api._dremlin_largest_file();
  check('largest', 'the largest file is the tool\'s limit', largest === 256 * 1024 * 1024, largest);
  for (const [what, size, words] of [['unreadable', 1000, '无法读取这个文件。'],
                                     ['too large', largest + 1, '无法打开：图片太大。']]) {
    api._dremlin_canvas_start();
    withBytes(fs.readFileSync(portrait), (at, size) => api._dremlin_canvas_open(at, size, 0));
    check(what, 'canvas refuses', api._dremlin_canvas_open(0, size, 0) === 1);
    check(what, 'canvas words', result().toString() === words, result().toString());
    withBytes(text('按钮3'), (button) => api._dremlin_canvas_badge(button));
    api._dremlin_canvas_snapshot();
    check(what, 'canvas holds empty bytes', result().equals(native(['badge', 'phone', empty, '@OUT']).out));
    api._dremlin_box_start();
    check(what, 'box refuses', api._dremlin_box_open(0, size, 0) === 1);
    check(what, 'box words', result().toString() === words, result().toString());
    api._dremlin_box_snapshot();
    check(what, 'box shows its background', result().equals(native(['resize', empty, '@OUT']).out));
  }
  // The opened words name the file, or a pasted picture.
  api._dremlin_canvas_start();
  withBytes(text('我的照片.jpg'), (name) => withBytes(fs.readFileSync(portrait), (at, size) => api._dremlin_canvas_open(at, size, name)));
  check('words', 'opened on the canvas', result().toString() === '已打开 我的照片.jpg。按徽标按钮加上徽标。', result().toString());
  api._dremlin_box_start();
  withBytes(fs.readFileSync(gif), (at, size) => api._dremlin_box_open(at, size, 0));
  check('words', 'a pasted GIF in the box', result().toString() === '已打开 粘贴的图片（动画）。', result().toString());
  check('words', 'notice', api._dremlin_notice_words() === 0 &&
        result().toString() === '请用100×100的图片打开！\n没有的请在工具的右边进行更改！');
  check('badge', 'unknown button', withBytes(text('按钮7'), (button) => api._dremlin_canvas_badge(button)) === -1);

  // The pixels the page draws: the snapshot's, rows from the top, RGBA.
  assert.strictEqual(withBytes(snapshot, (at, size) => api._dremlin_pixels_of_snapshot(at, size)), 0);
  const pixels = result();
  const rows = reverseRows(snapshot.subarray(54));
  let same = pixels.length === 100 * 100 * 4;
  for (let i = 0; same && i < 100 * 100; ++i) {
    same = pixels[4 * i] === rows[3 * i + 2] && pixels[4 * i + 1] === rows[3 * i + 1] &&
           pixels[4 * i + 2] === rows[3 * i] && pixels[4 * i + 3] === 255;
  }
  check('pixels', 'the snapshot\'s pixels', same);
  check('pixels', 'refuses other bytes', withBytes(snapshot.subarray(0, 30000), (at, size) => api._dremlin_pixels_of_snapshot(at, size)) === -1);

  // The shipped module exports every call its worker makes and none that
  // only tests make.
  // (The module's own export names are shortened; its loader names each.)
  const loader = fs.readFileSync(path.join(siteDir, 'dremlin.js'), 'utf8');
  const exported = new Set([...loader.matchAll(/Module\["_(dremlin_\w+)"\]/g)].map((match) => match[1]));
  const called = new Set([...fs.readFileSync(path.join(sourceDir, 'tool', 'web', 'worker.js'), 'utf8')
    .matchAll(/api\._(dremlin_\w+)/g)].map((match) => match[1]));
  for (const name of called) check('dremlin.js', `exports ${name}`, exported.has(name));
  for (const name of ['dremlin_info', 'dremlin_badge', 'dremlin_resize', 'dremlin_box_frames']) {
    check('dremlin.js', `leaves out ${name}`, !exported.has(name));
  }
  check('dremlin.js', 'leaves out timeBadge', !loader.includes('timeBadge'));

  console.log(`${pictures.length} pictures, ${checks} checks, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

// A copy of a JPEG carrying a camera orientation tag: an Exif block (APP1)
// right after the start of the image, IFD0 with tag 0x0112 (SHORT, 1).
function tagged(file, name, value) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.from([0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                            value, 0, 0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const length = Buffer.alloc(2);
  length.writeUInt16BE(body.length + 2);
  return write(name, Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1]), length, body, jpeg.subarray(2)]));
}

// A snapshot's pixel rows, bottom row first, as rows from the top.
function reverseRows(rows) {
  const out = Buffer.alloc(rows.length);
  for (let y = 0; y < 100; ++y) rows.copy(out, y * 300, (99 - y) * 300, (100 - y) * 300);
  return out;
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
