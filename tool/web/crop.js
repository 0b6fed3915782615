// The square crop of the resize pane: the upright picture shown to choose
// on, the square drawn over it, moved by dragging (a mouse or one finger)
// and the arrow keys, grown and shrunk by pinching (two fingers), the wheel
// and + / -. The square is in the upright picture's own pixels; the core
// averages exactly that square into the box.

const root = document.documentElement;

// `area`: the element that holds the picture (a canvas) and the square (a
// box laid over it). `chosen(square)` is told every new square.
export function squareChooser(area, canvas, frame, chosen) {
  let width = 0;  // the upright picture's size
  let height = 0;
  let square = null;

  function clamp(next) {
    const side = Math.max(1, Math.min(Math.round(next.side), width, height));
    const x = Math.max(0, Math.min(Math.round(next.x), width - side));
    const y = Math.max(0, Math.min(Math.round(next.y), height - side));
    return { x, y, side };
  }

  function draw() {
    if (!square || !width) return;
    const scaleX = canvas.clientWidth / width;
    const scaleY = canvas.clientHeight / height;
    frame.style.left = canvas.offsetLeft + square.x * scaleX + 'px';
    frame.style.top = canvas.offsetTop + square.y * scaleY + 'px';
    frame.style.width = square.side * scaleX + 'px';
    frame.style.height = square.side * scaleY + 'px';
    area.setAttribute('aria-valuetext', `左上角 ${square.x}, ${square.y}，边长 ${square.side} 像素`);
  }

  function choose(next) {
    const clamped = clamp(next);
    if (square && clamped.x === square.x && clamped.y === square.y && clamped.side === square.side) return;
    square = clamped;
    root.dataset.chosen = `${square.x},${square.y},${square.side}`;
    draw();
    chosen(square);
  }

  // The square grown or shrunk by `factor` about its centre (a pixel at
  // least, so small squares still change).
  function resize(factor) {
    if (!square) return;
    let side = square.side * factor;
    if (Math.round(side) === square.side) side = square.side + (factor > 1 ? 1 : -1);
    const centreX = square.x + square.side / 2;
    const centreY = square.y + square.side / 2;
    const limited = Math.max(1, Math.min(Math.round(side), width, height));
    choose({ x: centreX - limited / 2, y: centreY - limited / 2, side: limited });
  }

  // Pixels of the upright picture per CSS pixel on the screen.
  const perCss = () => width / Math.max(1, canvas.getBoundingClientRect().width);

  const pointers = new Map();
  let start = null;  // the square and the pointers when the gesture (re)started
  function restart() {
    const points = [...pointers.values()];
    start = { square, points: points.map((p) => ({ x: p.x, y: p.y })) };
  }
  area.addEventListener('pointerdown', (event) => {
    if (!square) return;
    event.preventDefault();
    area.focus({ preventScroll: true });
    area.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    restart();
  });
  area.addEventListener('pointermove', (event) => {
    if (!pointers.has(event.pointerId) || !start) return;
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    const points = [...pointers.values()];
    const scale = perCss();
    if (points.length === 1 && start.points.length === 1) {
      choose({ x: start.square.x + (points[0].x - start.points[0].x) * scale,
               y: start.square.y + (points[0].y - start.points[0].y) * scale,
               side: start.square.side });
    } else if (points.length >= 2 && start.points.length >= 2) {
      const apart = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
      const before = Math.max(1, apart(start.points[0], start.points[1]));
      const side = Math.max(1, Math.min(start.square.side * apart(points[0], points[1]) / before, width, height));
      // The square keeps its centre, moved as the fingers' middle moves.
      const middle = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
      const was = middle(start.points[0], start.points[1]);
      const now = middle(points[0], points[1]);
      const centreX = start.square.x + start.square.side / 2 + (now.x - was.x) * scale;
      const centreY = start.square.y + start.square.side / 2 + (now.y - was.y) * scale;
      choose({ x: centreX - side / 2, y: centreY - side / 2, side });
    }
  });
  const lift = (event) => {
    if (!pointers.delete(event.pointerId)) return;
    restart();
  };
  area.addEventListener('pointerup', lift);
  area.addEventListener('pointercancel', lift);
  area.addEventListener('wheel', (event) => {
    if (!square || event.deltaY === 0) return;
    event.preventDefault();
    resize(event.deltaY < 0 ? 1.1 : 1 / 1.1);
  }, { passive: false });
  area.addEventListener('keydown', (event) => {
    if (!square || event.ctrlKey || event.altKey || event.metaKey) return;
    const step = Math.max(1, Math.round(square.side / 20));
    const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (moves[event.key]) {
      const [dx, dy] = moves[event.key];
      choose({ x: square.x + dx, y: square.y + dy, side: square.side });
    } else if (event.key === '+' || event.key === '=') {
      resize(1.1);
    } else if (event.key === '-' || event.key === '_') {
      resize(1 / 1.1);
    } else {
      return;
    }
    // The page's own arrow keys (between the controls) do not take these.
    event.preventDefault();
    event.stopPropagation();
  });

  return {
    // The picture to choose on ({width, height, pixels} at the chooser's
    // size) and the upright picture's size and square the box shows.
    picture(preview, shape) {
      width = shape.width;
      height = shape.height;
      square = shape.square;
      frame.hidden = !square;
      if (!width) {
        canvas.width = 1;
        canvas.height = 1;
      }
      if (preview) {
        pointers.clear();
        start = null;
        canvas.width = preview.width;
        canvas.height = preview.height;
        const rgba = new Uint8ClampedArray(preview.pixels.buffer, preview.pixels.byteOffset, preview.pixels.length);
        canvas.getContext('2d').putImageData(new ImageData(rgba, preview.width), 0, 0);
      }
      if (square) root.dataset.chosen = `${square.x},${square.y},${square.side}`;
      draw();
    },
    redraw: draw,
  };
}
