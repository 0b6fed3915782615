// The window's keyboard order: Tab and Shift+Tab go round the window's
// controls and wrap. The page's own controls (the PNG saves, 用在左边) lie
// outside that round: each sits beside a control of it (data-beside) and
// is reached from there with the arrow keys.

export function keepWindowOrder(ids) {
  const cycle = ids.map((id) => document.getElementById(id));
  const beside = (control) => [...document.querySelectorAll(`[data-beside="${control.id}"]`)];
  // The control of the round that an element belongs to.
  const owner = (element) => (element && element.dataset && element.dataset.beside
    ? document.getElementById(element.dataset.beside) : element);

  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const active = document.activeElement;
    const control = owner(active);
    const at = cycle.indexOf(control);
    if (at < 0) return;  // outside the window's controls: the browser's order
    if (event.key === 'Tab') {
      event.preventDefault();
      const extra = active !== control;
      if (event.shiftKey) cycle[extra ? at : (at + cycle.length - 1) % cycle.length].focus();
      else cycle[(at + 1) % cycle.length].focus();
      return;
    }
    const group = [control, ...beside(control).filter((element) => !element.hidden)];
    if (group.length < 2) return;
    const here = group.indexOf(active);
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') {
      if (here + 1 < group.length) {
        event.preventDefault();
        group[here + 1].focus();
      }
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') {
      if (here > 0) {
        event.preventDefault();
        group[here - 1].focus();
      }
    }
  });
}
