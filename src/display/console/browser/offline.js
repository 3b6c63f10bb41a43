// The service worker (sw.js) keeps every file of the site, so a reload
// without network plays; a browser without service workers plays online,
// the same page.
export function KeepOffline() {
  if (!('serviceWorker' in navigator) || !isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});  // online only, then
}
