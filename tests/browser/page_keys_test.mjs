// page_keys_test.mjs: the page's keys against the keyboard's table that the other devices use
// (platform/keyboard, written out by keyboard_table): each key by its browser names, with every
// set of modifiers, pressed and repeated, gives the game the same virtual key and the focus the
// same action; keys the table does not name give neither. No browser: the page's scripts run in
// Node with a stand-in for Emscripten's library merge.
// Usage: node page_keys_test.mjs TABLE.json
import { readFileSync } from 'node:fs';

const table = JSON.parse(readFileSync(process.argv[2], 'utf8'));

// The page's scripts as Emscripten would merge them, their objects under their global names.
const library = {};
for (const name of ['browser_device.js', 'browser_access.js']) {
  const source = readFileSync(new URL(`../../platform/browser/${name}`, import.meta.url), 'utf8');
  new Function('mergeInto', 'LibraryManager', source)((into, add) => Object.assign(into, add), { library });
}
globalThis.TovrinDevice = library.$TovrinDevice;
globalThis.TovrinAccess = library.$TovrinAccess;

// The browser's names (KeyboardEvent.code) of each key the table names.
const CODES = {
  UP: ['ArrowUp'],
  DOWN: ['ArrowDown'],
  LEFT: ['ArrowLeft'],
  RIGHT: ['ArrowRight'],
  TAB: ['Tab'],
  ENTER: ['Enter', 'NumpadEnter'],
  SPACE: ['Space'],
  ESCAPE: ['Escape'],
  BACKSPACE: ['Backspace'],
  CONTROL: ['ControlLeft', 'ControlRight'],
  F10: ['F10'],
  F11: ['F11'],
  // Keys that mean nothing to the game, among them ones beside the named keys' own.
  OTHER: ['ShiftLeft', 'AltLeft', 'MetaLeft', 'Numpad5', 'NumpadAdd', 'Delete', 'F1', 'Minus', 'Backquote', ''],
};
for (const c of 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') CODES[c] = [`Key${c}`];
for (const c of '0123456789') CODES[c] = [`Digit${c}`];

const failures = [];
const named = new Set();
for (const entry of table) {
  named.add(entry.key);
  const codes = CODES[entry.key];
  if (!codes) {
    failures.push(`the table's key ${entry.key} has no browser name here`);
    continue;
  }
  for (const code of codes) {
    const event = { code, shiftKey: entry.shift, ctrlKey: entry.ctrl, altKey: entry.alt, metaKey: entry.meta, repeat: entry.repeat };
    const held = ['shift', 'ctrl', 'alt', 'meta'].filter((m) => entry[m]).join('+') || 'nothing';
    const what = `${code} with ${held} held${entry.repeat ? ', repeated' : ''}`;
    const virtualKey = TovrinDevice.virtualKey(event);
    if (virtualKey !== entry.virtualKey) failures.push(`${what}: virtual key ${virtualKey}, the table's ${entry.virtualKey}`);
    const key = TovrinAccess.keyAction(event);
    if (key.action !== entry.action) failures.push(`${what}: action ${key.action}, the table's ${entry.action}`);
    // A key whose press acts is kept from the browser, its repeats too.
    const press = table.find((e) => e.key === entry.key && !e.repeat && e.shift === entry.shift && e.ctrl === entry.ctrl && e.alt === entry.alt && e.meta === entry.meta);
    if (key.taken !== (press.action >= 0)) failures.push(`${what}: ${key.taken ? 'taken' : 'left'} from the browser`);
  }
}
for (const key of Object.keys(CODES)) {
  if (!named.has(key)) failures.push(`${key} is missing from the table`);
}

if (failures.length > 0) {
  console.log(failures.join('\n'));
  console.log(`${failures.length} of the page's keys differ from the table`);
  process.exit(1);
}
console.log(`${table.length} presses of the table, each by every browser name of its key: as the table has them`);
