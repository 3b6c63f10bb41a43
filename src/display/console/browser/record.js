// The player's record beside the screen: the figures as the program reads
// them from local storage, a bar for each try of the wins and one for the
// games not won, why no game is kept where the storage refuses, and the last
// game of this tab to share (of the record where this tab has played none).
// Another tab's game shows here as soon as it is kept.
import { layout } from './screen.js';

const figures = document.getElementById('figures');
const bars = document.getElementById('bars');
const share = document.getElementById('share');
const shared = document.getElementById('shared');

let reader = null;  // the module of the latest run, which reads the record

export function ShowRecord(module) {
  reader = module;
  const f = JSON.parse(module.UTF8ToString(module._zenkapur_record_figures()));
  const kept = f.kept ? '' : `Games are not being kept: ${f.why}. `;
  // The figures' words are the program's own (PanelText), the days' among them.
  figures.textContent = f.played === 0 && kept ? kept : kept + f.text;
  const rows = f.wonAt.map((count, i) => [`Try ${i + 1}`, count, '']);
  rows.push(['Not won', f.lost + f.gaveUp, 'lost']);
  const most = Math.max(1, ...rows.map((row) => row[1]));
  bars.replaceChildren(...rows.map(([label, count, kind]) => {
    const item = document.createElement('li');
    item.className = kind;
    item.innerHTML = '<span class="label"></span><span class="bar"></span><span class="count"></span>';
    item.children[0].textContent = label;
    item.children[1].style.width = `${(8 * count / most).toFixed(2)}rem`;
    item.children[2].textContent = String(count);
    item.setAttribute('aria-label', `${label}: ${count}`);
    return item;
  }));
  share.disabled = f.played === 0;
}

// A game kept in another tab of the site.
addEventListener('storage', (event) => {
  // The record, or a page's own lines of it (the record's key and more).
  if (reader && (event.key === null || event.key.startsWith(layout.recordKey))) ShowRecord(reader);
});

// The system's share sheet where there is one, else the clipboard, else the
// summary shown to copy by hand, its lines kept.
// This page's own lines of the record (record_file_browser.cc), or null.
function OwnLines() {
  try {
    return globalThis.zenkapurJournal ? localStorage.getItem(globalThis.zenkapurJournal) : null;
  } catch {
    return null;
  }
}

share.addEventListener('click', async () => {
  if (!reader) return;
  const Summary = (lines) => {
    let length = -1;
    if (lines !== null) {
      const bytes = new TextEncoder().encode(lines);
      reader.HEAPU8.set(bytes, reader._zenkapur_lines_buffer(bytes.length));
      length = bytes.length;
    }
    return reader.UTF8ToString(reader._zenkapur_record_summary(length));
  };
  const own = OwnLines();
  let summary = own ? Summary(own) : '';
  const ours = summary !== '';
  const what = ours ? 'The last game' : "This tab has played no game yet: the record's last game";
  if (!ours) summary = Summary(null);
  shared.classList.remove('by-hand');
  if (navigator.share) {
    try {
      await navigator.share({ text: summary });
      shared.textContent = `${what} is shared, without its letters.`;
      return;
    } catch (error) {
      if (error.name === 'AbortError') return;  // the player closed the sheet
    }
  }
  try {
    await navigator.clipboard.writeText(summary);
    shared.textContent = `${what} is copied, without its letters.`;
  } catch {
    shared.classList.add('by-hand');
    shared.textContent = `${ours ? 'To copy' : `${what}, to copy`}:\n${summary}`;
  }
});
