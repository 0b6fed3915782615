// Drawing a pane's pixels. The pictures are shown enlarged by a whole
// factor of device pixels, so no pixel blurs.

export function fitPictures() {
  const dpr = window.devicePixelRatio || 1;
  const room = Math.min(window.innerWidth - 48, 300) * dpr;
  const factor = Math.max(1, Math.min(Math.floor(room / 100), Math.round(2 * dpr)));
  document.documentElement.style.setProperty('--px', (factor * 100 / dpr) + 'px');
}

// `pixels`: what the core gives to draw, rows from the top, red, green,
// blue, alpha, as wide as the canvas.
export function show(canvas, pixels) {
  const rgba = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
  canvas.getContext('2d').putImageData(new ImageData(rgba, canvas.width), 0, 0);
}
