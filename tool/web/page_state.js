// What the page tells the person (the message line) and whoever drives it
// (attributes of the document element): busy while a pane waits for its
// core, a count of the steps done, the images a GIF has shown.

const root = document.documentElement;
const message = document.getElementById('消息');

export function say(text, refused) {
  message.textContent = text;
  message.classList.toggle('refused', !!refused);
}

// Busy while a pane waits for its worker; buttons still answer. Each time
// the page has nothing left to do it counts up, so whoever drives it knows
// when a step is done.
let busy = 0;
let steps = 0;
export function setBusy(delta) {
  busy += delta;
  root.dataset.busy = busy > 0 ? '1' : '0';
  if (busy === 0) root.dataset.steps = String(++steps);
}

// Runs `work` while busy.
export async function busyWhile(work) {
  setBusy(1);
  try {
    return await work();
  } finally {
    setBusy(-1);
  }
}

let frames = 0;
export function frameShown() { root.dataset.frames = String(++frames); }

export function mark(name, value) { root.dataset[name] = value; }
