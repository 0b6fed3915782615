// Headless Chromium driven over the DevTools protocol through a pipe
// (--remote-debugging-pipe), which needs nothing beyond node itself.
//   const browser = await Chromium.launch(); const page = await browser.newPage();
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-dev-shm-usage', '--remote-debugging-pipe'];

class Chromium {
  static async launch(extra = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-chromium-'));
    const child = spawn(process.env.TAVRIN_CHROMIUM || 'chromium',
      [...flags, `--user-data-dir=${profile}`, ...extra, 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Chromium(child, profile);
    const targets = await browser.send('Target.getTargets');
    browser.firstTarget = targets.targetInfos.find((t) => t.type === 'page').targetId;
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.calls = new Map();
    this.listeners = [];
    this.stderr = '';
    let buffer = Buffer.alloc(0);
    child.stderr.on('data', (data) => { this.stderr = (this.stderr + data).slice(-4000); });
    child.stdio[4].on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        this.receive(message);
      }
    });
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    child.once('exit', () => {
      for (const [, call] of this.calls) call.reject(new Error(`chromium ended: ${this.stderr}`));
      this.calls.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.calls.get(message.id);
      if (!call) return;
      this.calls.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.calls.set(id, { resolve, reject, method });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  // Calls `listener` with every event; returns a function that stops it.
  on(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  // The first event for which `test` holds.
  waitFor(test) {
    return new Promise((resolve) => {
      const stop = this.on((message) => {
        if (test(message)) {
          stop();
          resolve(message);
        }
      });
    });
  }

  async newPage() {
    const { sessionId } = await this.send('Target.attachToTarget', { targetId: this.firstTarget, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), this.exited]);
    } catch (error) {
      // already gone
    }
    await this.exited;
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  on(method, listener) {
    return this.browser.on((message) => {
      if (message.sessionId === this.sessionId && message.method === method) listener(message.params);
    });
  }

  async evaluate(expression) {
    const answer = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (answer.exceptionDetails) {
      throw new Error(`${expression}: ${answer.exceptionDetails.exception ? answer.exceptionDetails.exception.description : answer.exceptionDetails.text}`);
    }
    return answer.result.value;
  }

  // Resolves once `condition` (an expression) holds in the page: the page
  // checks again whenever its document changes.
  until(condition) {
    return this.evaluate(`new Promise((resolve) => {
      const check = () => { try { return (${condition}); } catch (e) { return false; } };
      if (check()) { resolve(true); return; }
      const observer = new MutationObserver(() => {
        if (check()) { observer.disconnect(); resolve(true); }
      });
      observer.observe(document, { attributes: true, childList: true, subtree: true, characterData: true });
    })`);
  }

  async navigate(url) {
    const loaded = this.browser.waitFor((m) => m.sessionId === this.sessionId && m.method === 'Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // A real mouse click in the middle of the element with this id.
  async click(id) {
    const box = await this.evaluate(`(() => {
      const element = document.getElementById(${JSON.stringify(id)});
      element.scrollIntoView({ block: 'center' });
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    })()`);
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
    }
  }

  async key(key, code, keyCode, modifiers = 0) {
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, windowsVirtualKeyCode: keyCode, modifiers });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode, modifiers });
  }

  // Drags a file from outside the browser and drops it on the element.
  async dropFile(id, file) {
    const box = await this.evaluate(`(() => {
      const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    })()`);
    const data = { items: [], files: [file], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await this.send('Input.dispatchDragEvent', { type, x: box.x, y: box.y, data });
    }
  }

  async setFile(id, file) {
    const { result } = await this.send('Runtime.evaluate', { expression: `document.getElementById(${JSON.stringify(id)})` });
    await this.send('DOM.enable');
    await this.send('DOM.setFileInputFiles', { files: [file], objectId: result.objectId });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

// Downloads land in `folder` under their guid; resolves with the bytes of
// the next download that completes.
async function allowDownloads(browser, folder) {
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  return () => {
    let name = null;
    return browser.waitFor((m) => {
      if (m.method === 'Browser.downloadWillBegin') name = m.params.suggestedFilename;
      return m.method === 'Browser.downloadProgress' && m.params.state === 'completed';
    }).then((m) => ({ name, bytes: fs.readFileSync(path.join(folder, m.params.guid)) }));
  };
}

module.exports = { Chromium, allowDownloads };
