// The page: the window's two panes over the core. The core decides every
// picture, snapshot and word shown; this file wires the controls to it.
import { coreTold, startWorker } from './core_bridge.js';
import { download, readPicture } from './files.js';
import { squareChooser } from './crop.js';
import { keepWindowOrder } from './keyboard.js';
import { keepOffline } from './offline.js';
import { busyWhile, frameShown, mark, say } from './page_state.js';
import { fitPictures, show } from './picture_view.js';

const $ = (id) => document.getElementById(id);

fitPictures();
window.addEventListener('resize', fitPictures);
keepWindowOrder(['动画框1', '按钮1', '按钮2', '按钮3', '按钮4', '按钮5', '按钮6', '按钮8', '按钮7']);

const stoppedWords = () => (coreTold() ? coreTold().stopped : '');

// The left pane: the badge canvas as the window keeps it. What was done to
// it is kept in order, so a fresh worker can be brought to the same state.
const canvasView = $('动画框1');
const boxView = $('图片框1');
const canvasPane = { snapshot: null, steps: [], name: '示例头像' };
const boxPane = { snapshot: null, opened: null, name: '示例图片', square: null };

// The resize pane shows the whole picture stretched, as the window does, or
// a square chosen on it; the choice is kept on this device.
const shapeKey = 'tavrin.resize.shape';
function storedCropping() {
  try {
    return localStorage.getItem(shapeKey) === 'crop';
  } catch (error) {
    return false;
  }
}
let cropping = storedCropping();

// The canvas's worker starts at once; the box's once the first picture is
// shown, so the two do not share the processor while the page loads.
let canvasShown = null;
const firstPicture = new Promise((resolve) => { canvasShown = resolve; });
const canvasWorker = startWorker(() => {}, async (call) => {
  let answer = await call('canvasStart');
  for (const step of canvasPane.steps) answer = await call(step.button ? 'canvasBadge' : 'canvasOpen', step);
  showCanvas(answer);
}, Promise.resolve());
const boxWorker = startWorker((shown) => {
  showBox(shown);
  frameShown();
}, async (call) => {
  const square = boxPane.square;
  showBox(await (boxPane.opened ? call('boxOpen', boxPane.opened) : call('boxStart')));
  if (cropping) showBox(await call('boxShow', { square: square || 'largest', preview: true }));
}, firstPicture);

let firstShown = 0;
function showCanvas(shown) {
  canvasPane.snapshot = shown.snapshot;
  show(canvasView, shown.pixels);
  if (!firstShown) {
    // Since the page began to load (the start of performance.now()).
    firstShown = performance.now();
    window.dremlinFirstPictureMs = firstShown;
    canvasShown();
  }
}
function showBox(shown) {
  boxPane.snapshot = shown.snapshot;
  show(boxView, shown.pixels);
  if (shown.shape) {
    boxPane.square = shown.shape.square;
    const square = shown.shape.square;
    document.documentElement.dataset.square = square ? `${square.x},${square.y},${square.side}` : '';
    // A square asked for since is not undone by the answer to an older one.
    if (cropping && (shown.preview || !wanted)) chooser.picture(shown.preview, shown.shape);
  }
}

// A step on the canvas: a picture opened ({bytes, size, name}) or a badge
// button pressed ({button}).
function canvasStep(step) {
  return busyWhile(async () => {
    try {
      const answer = await canvasWorker.call(step.button ? 'canvasBadge' : 'canvasOpen', step);
      canvasPane.steps.push(step);
      showCanvas(answer);
      if (step.button) {
        const caption = $(step.button).textContent;
        canvasView.setAttribute('aria-label', '头像画布：' + canvasPane.name + '，加上了' + caption + '的徽标');
      } else {
        say(answer.words, answer.refused);
        canvasPane.name = step.name || '粘贴的图片';
        canvasView.setAttribute('aria-label', '头像画布：' + canvasPane.name);
      }
      return answer;
    } catch (error) {
      say(stoppedWords(), true);
      return null;
    }
  });
}

function openInBox(opened) {
  return busyWhile(async () => {
    try {
      const answer = await boxWorker.call('boxOpen', Object.assign({ preview: cropping }, opened));
      boxPane.opened = opened;
      boxPane.name = opened.name || '粘贴的图片';
      showBox(answer);
      say(answer.words, answer.refused);
      boxView.setAttribute('aria-label', '调整为 100×100 的图片：' + boxPane.name + (answer.animated ? '，动画' : ''));
    } catch (error) {
      // The picture that stopped the core is refused: the box shows its background.
      boxPane.opened = { bytes: new Uint8Array(0), size: 0, name: '' };
      boxPane.name = '';
      say(stoppedWords(), true);
    }
  });
}

// 裁成正方形: the square chooser shown or hidden; the square the box shows
// follows the chooser, the newest square once the core is free.
const cropArea = $('裁剪');
const cropButton = $('裁成正方形');
let wanted = null;
let asking = false;
async function askForSquare() {
  if (asking) return;
  asking = true;
  try {
    while (wanted) {
      const square = wanted;
      wanted = null;
      await busyWhile(async () => {
        try {
          showBox(await boxWorker.call('boxShow', { square }));
        } catch (error) {
          say(stoppedWords(), true);
        }
      });
    }
  } finally {
    asking = false;
  }
}
const chooser = squareChooser(cropArea, $('裁剪图'), $('方框'), (square) => {
  wanted = square;
  askForSquare();
});
function showCropping() {
  cropButton.setAttribute('aria-pressed', cropping ? 'true' : 'false');
  cropArea.hidden = !cropping;
}
async function setCropping(on) {
  cropping = on;
  try {
    localStorage.setItem(shapeKey, on ? 'crop' : 'stretch');
  } catch (error) {
    // a page without storage forgets the choice
  }
  showCropping();
  await busyWhile(async () => {
    try {
      showBox(await boxWorker.call('boxShow', { square: on ? 'largest' : null, preview: on }));
    } catch (error) {
      say(stoppedWords(), true);
    }
  });
}
cropButton.addEventListener('click', () => setCropping(!cropping));
window.addEventListener('resize', () => chooser.redraw());
showCropping();

// A file picked, dropped or pasted, opened on a pane.
async function openFile(file, open) {
  if (!file) return;
  await busyWhile(async () => open(await readPicture(file, coreTold() ? coreTold().largest : undefined)));
}
const openOnCanvas = (file) => openFile(file, canvasStep);
const openFileInBox = (file) => openFile(file, openInBox);

async function pngOf(snapshot, worker) {
  if (!snapshot) return null;
  const answer = await worker.call('png', { bmp: snapshot });
  return answer.code === 0 ? answer.png : null;
}
async function saveAsPng(snapshot, worker) {
  const png = await pngOf(snapshot, worker);
  if (png) download(png, 'avatar.png', 'image/png');
}

// 分享: the same avatar.png handed to the phone's other apps. Offered only
// where the browser can share a file; a share the user cancels says nothing.
const pngFile = (bytes) => new File([bytes], 'avatar.png', { type: 'image/png' });
function canShareFiles() {
  try {
    return !!(navigator.canShare && navigator.share && navigator.canShare({ files: [pngFile(new Uint8Array(0))] }));
  } catch (error) {
    return false;
  }
}
async function sharePng(snapshot, worker) {
  const png = await pngOf(snapshot, worker);
  if (!png) return;
  try {
    await navigator.share({ files: [pngFile(png)] });
  } catch (error) {
    if (!error || error.name !== 'AbortError') say(`没能分享 avatar.png：${error && error.message ? error.message : error}`, true);
  }
}
for (const id of ['按钮2-share', '按钮7-share']) $(id).hidden = !canShareFiles();

// 按钮1: the window's notice first, then the file.
$('按钮1').addEventListener('click', () => {
  if (coreTold()) say(coreTold().notice);
  $('文件1').click();
});
$('文件1').addEventListener('change', (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  openOnCanvas(file);
});
$('按钮2').addEventListener('click', () => {
  if (canvasPane.snapshot) download(canvasPane.snapshot, 'avatar.bmp', 'image/bmp');
});
$('按钮2-png').addEventListener('click', () => saveAsPng(canvasPane.snapshot, canvasWorker));
$('按钮2-share').addEventListener('click', () => sharePng(canvasPane.snapshot, canvasWorker));
for (const button of ['按钮3', '按钮4', '按钮5', '按钮6']) $(button).addEventListener('click', () => canvasStep({ button }));
$('按钮8').addEventListener('click', () => $('文件8').click());
$('文件8').addEventListener('change', (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  openFileInBox(file);
});
$('按钮7').addEventListener('click', () => {
  if (boxPane.snapshot) download(boxPane.snapshot, 'avatar.bmp', 'image/bmp');
});
$('按钮7-png').addEventListener('click', () => saveAsPng(boxPane.snapshot, boxWorker));
$('按钮7-share').addEventListener('click', () => sharePng(boxPane.snapshot, boxWorker));
// 用在左边: what 按钮7 saves, opened on the canvas as 按钮1 opens that file.
$('用在左边').addEventListener('click', () => {
  const snapshot = boxPane.snapshot;
  if (snapshot) canvasStep({ bytes: snapshot.slice(), size: snapshot.length, name: 'avatar.bmp' });
});

// Dropping a file on a pane opens it there; pasting opens it in the pane
// that holds the focus (the canvas when neither does).
let pasteTarget = openOnCanvas;
for (const [pane, open] of [[$('左窗格'), openOnCanvas], [$('右窗格'), openFileInBox]]) {
  pane.addEventListener('focusin', () => { pasteTarget = open; });
  pane.addEventListener('dragover', (event) => {
    event.preventDefault();
    pane.classList.add('dragging');
  });
  pane.addEventListener('dragleave', () => pane.classList.remove('dragging'));
  pane.addEventListener('drop', (event) => {
    event.preventDefault();
    pane.classList.remove('dragging');
    open(event.dataTransfer.files[0]);
  });
}
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => event.preventDefault());
document.addEventListener('paste', (event) => {
  const file = [...(event.clipboardData ? event.clipboardData.files : [])][0];
  if (!file) return;
  event.preventDefault();
  pasteTarget(file);
});

// The first pictures: the sample portrait on the canvas, the sample box
// picture in the box.
Promise.all([
  canvasWorker.call('canvasStart').then(showCanvas),
  boxWorker.call('boxStart').then(showBox)
    .then(() => (cropping ? boxWorker.call('boxShow', { square: 'largest', preview: true }).then(showBox) : null)),
]).then(() => mark('state', 'ready'));

keepOffline(mark);
