// Kept for offline use once loaded: the service worker keeps every file of
// the site.

export function keepOffline(mark) {
  if (!('serviceWorker' in navigator)) {
    mark('offline', 'none');
    return;
  }
  const register = () => navigator.serviceWorker.register('sw.js')
    .then(() => navigator.serviceWorker.ready)
    .then(() => mark('offline', 'ready'))
    .catch(() => mark('offline', 'none'));
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
}
