// The page around the game: it runs the C++ game (q7.js, q7.wasm) and gives it what the old
// machine gave it: a screen (the canvas, q7-screen.js), a keyboard (this page's keys and its
// keypad, q7-keys.js), a beeper (the audio output, q7-sound.js), plus the browser's own ways to
// keep and hand over the files the game writes (q7-files.js). This file holds the game's
// command line and clock and starts it; q7-layout.js places it all on the page.
'use strict';

let game = null;

// ---- The command line: the query string as the game's arguments ----------------------------

// ?players=3 -> "3"; ?names=A,B -> "A" "B"; ?usage -> "?"; nothing -> no arguments.
function gameArguments(search) {
  const query = new URLSearchParams(search);
  if (query.has('usage')) return ['?'];
  if (query.has('names')) {
    return query.get('names').split(',').map((name) => name.trim()).filter((name) => name !== '');
  }
  if (query.has('players')) return [query.get('players').trim()];
  return [];
}

// ---- Time ------------------------------------------------------------------------------------

// A turn of the browser without the 4 ms a chain of timers is held to.
const turnChannel = new MessageChannel();
const turnWaiters = [];
turnChannel.port1.onmessage = () => { const next = turnWaiters.shift(); if (next) next(); };
function nextTurn() {
  return new Promise((resolve) => { turnWaiters.push(resolve); turnChannel.port2.postMessage(0); });
}

// The game's sleep: a timer for the wait, to the next whole millisecond (a key ends it early);
// a bare turn for no wait at all. The game looks at the clock itself and sleeps again until its
// deadline. A timer set from a timer's callback, five deep, is held to 4 ms at least: a wait of
// 4 ms or more resumes the game from its timer, where the hold cannot lengthen it, while a
// shorter one is set from a turn of its own and resumes from another.
const TIMER_HOLD_MS = 4;
function sleep(ms) {
  if (keyQueue.length || ms <= 0) return nextTurn();
  const long = ms >= TIMER_HOLD_MS;
  return new Promise((resolve) => {
    const start = () => {
      const done = () => {
        clearTimeout(timer);
        wake = null;
        if (long) resolve(); else nextTurn().then(resolve);
      };
      const timer = setTimeout(done, Math.ceil(ms));
      wake = done;
      if (keyQueue.length) done(); // came during the turn before the timer
    };
    if (long) start(); else nextTurn().then(start);
  });
}

// ---- The game --------------------------------------------------------------------------------

function programEnded(status) {
  ended = true;
  const again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'play again';
  again.addEventListener('click', () => location.reload());
  const parts = ['The game has ended. Press Enter or ', again];
  if (recordingPath) {
    const save = document.createElement('button');
    save.type = 'button';
    save.textContent = 'save the recording';
    save.addEventListener('click', saveRecording);
    parts.push(', or ', save);
  }
  parts.push('.');
  showNotice(parts, true);
  window.q7.status = status;
}

// The game looks at the keys between the ball's moves (the ball is running), or waits for one.
function keysPolled(polled) { ballPolledMs = polled ? performance.now() : -Infinity; }

const page = { sleep, takeKey, showRect, audioRate, audioFrameNow, audioPush, audioWake,
               offerFile, recordingBegins, recordingFails, programEnded, replayEnded, keysPolled,
               say: q7Speech.say, showRow: q7Speech.showRow };

// What the page shows of itself, for the tests and the curious.
window.q7 = {
  arguments: gameArguments(location.search),
  status: null,
  firstFrameMs: () => firstFrameMs,
  drawn: () => ({ rects: drawnRects, dots: drawnDots }),
  layout: () => window.q7layout,
  checkProof: (name, bytes) => checkProof(name, bytes),
  screenText: () => (game ? game.UTF8ToString(game._q7_screen_text()) : ''),
  audioPushed: () => ({ pushed: sound.pushed, posts: sound.posts, loud: sound.loud,
                        rate: sound.rate, state: sound.context ? sound.context.state : null,
                        resting: sound.resting }),
  recordingName,
  soundStats: () => (game ? game.UTF8ToString(game._q7_sound_stats()) : ''),
  canvasDots,
  // Puts a file into the game's folder, as the game writes one.
  writeGameFile(name, bytes) {
    game.FS.writeFile('/q7/' + name, new Uint8Array(bytes));
    if (wake) wake();
  },
  renderTimeline(events, endMs, rate) {
    const flat = new Float64Array(events.length * 3);
    events.forEach((e, i) => flat.set([e[0], e[1] ? 1 : 0, e[2] || 0], 3 * i));
    const at = game._malloc(flat.byteLength);
    game.HEAPF64.set(flat, at >> 3);
    const frames = game._malloc(4);
    const samples = game._q7_render_timeline(at, events.length, endMs, rate, frames);
    const copy = game.HEAPF32.slice(samples >> 2, (samples >> 2) + game.HEAP32[frames >> 2]);
    game._free(at);
    game._free(frames);
    return copy;
  },
  renderOffline,
};

// The page cannot start where the browser refuses it (WebAssembly from file://, say): it says
// so in one line rather than leave a black screen.
function cannotStart(why) {
  if (game || ended) return;
  ended = true;
  console.error('The game could not start: ' + why);
  showNotice([location.protocol === 'file:'
    ? 'This browser loads no WebAssembly from a file (file://), so the game cannot start: ' +
      'serve the folder (scripts/web --serve) or open the page in Firefox.'
    : 'The game could not start: ' + why + '.'], true);
}

// Kept by the browser for play with no network, and installable as an app.
if ('serviceWorker' in navigator && window.isSecureContext && location.protocol !== 'file:') {
  navigator.serviceWorker.register('q7-offline.js').catch(() => {});
}

listProofs();
watchLayout();
createQ7({ page, onAbort: (what) => cannotStart(String(what)) }).then((module) => {
  game = module;
  module.callMain(replaying ? replayArguments(module) : window.q7.arguments);
}, (error) => cannotStart(String(error && error.message || error)));
