// The service worker (sw.js) keeps every file of the site, so a reload
// plays without waiting on the network, and without one; a browser without
// service workers plays online, the same page. The worker's own script is
// checked for a new build around the HTTP cache.
export function KeepOffline() {
  if (!('serviceWorker' in navigator) || !isSecureContext) return;
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});  // online only, then
}
