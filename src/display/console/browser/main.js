// The page around the program: the screen, the letter keyboard, the words
// for players who cannot see it and the record, each a module of its own.
// This one starts the program with what the page's head asked for; nothing
// leaves the page: the only requests are for the site's own files.
import { MakeHardSwitch } from './hard.js';
import { MakeKeyboard, ShowKeyColors } from './keyboard.js';
import { KeepOffline } from './offline.js';
import { Press } from './input.js';
import { CommandTail, OnceDrawn, Shown, Start, Status, Tell, UseProgram } from './run.js';
import { Blank, UseFont, View } from './screen.js';

// The letter keys and the hard mode switch, once the program has drawn its
// first screen (or could not be loaded): they read local storage, whose
// first look takes a millisecond, and nothing of them shows on the canvas.
function MakeControls() {
  MakeKeyboard(Press);
  const shown = Shown();
  if (shown) ShowKeyColors(shown);
  MakeHardSwitch(CommandTail());
}

// The tests' read-only view.
window.zenkapur = { ...View, status: Status };

// Opened as a file, the page's own script has said why nothing plays.
if (location.protocol !== 'file:') {
  KeepOffline();
  (async () => {
    try {
      const [font, compiled, bank] = await self.zenkapurLoad;
      UseFont(font);
      UseProgram(compiled, bank);
    } catch (error) {
      MakeControls();
      Tell(`The game could not be loaded: ${error.message}`);
      return;
    }
    OnceDrawn(MakeControls);
    Blank(false);
    Start();
  })();
}
