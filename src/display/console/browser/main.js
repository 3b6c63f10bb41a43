// The page around the program: the screen, the letter keyboard, the words
// for players who cannot see it and the record, each a module of its own.
// This one fetches what the program needs and starts it; nothing leaves the
// page: the only requests are for the site's own files.
import { MakeHardSwitch } from './hard.js';
import { MakeKeyboard } from './keyboard.js';
import { KeepOffline } from './offline.js';
import { Press } from './input.js';
import { CommandTail, Start, Status, Tell, UseProgram } from './run.js';
import { Blank, UseFont, View } from './screen.js';


MakeKeyboard(Press);
MakeHardSwitch(CommandTail());

// The tests' read-only view.
window.zenkapur = { ...View, status: Status };

async function Fetch(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The program compiles while it downloads, where the host says what it is;
// from any other host, once it is all there.
async function Compile(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  if (response.headers.get('Content-Type') === 'application/wasm')
    return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

// Opened as a file, the page's own script has said why nothing plays.
if (location.protocol !== 'file:') {
  KeepOffline();
  (async () => {
    try {
      const [font, compiled, bank] = await Promise.all([
        Fetch('font.bin'), Compile('zenkapur.wasm'),
        // A site without WORDS.DAT plays as a folder without one does.
        Fetch('WORDS.DAT').catch(() => null)]);
      UseFont(font);
      UseProgram(compiled, bank);
    } catch (error) {
      Tell(`The game could not be loaded: ${error.message}`);
      return;
    }
    Blank(false);
    Start();
  })();
}
