// The page around the game: it runs the C++ game (q7.js, q7.wasm) and gives it what the old
// machine gave it: a screen (the canvas, q7-screen.js), a keyboard (this page's keys and its
// keypad, q7-keys.js), a beeper (the audio output, q7-sound.js), plus the browser's own ways to
// keep and hand over the files the game writes (q7-files.js). This file holds the game's
// command line and clock and starts it; q7-layout.js places it all on the page. Each of those
// files keeps its names to itself, in one object (q7Screen, q7Keys...): this one has none.
'use strict';

(() => {
  let game = null;
  // Ends the game's sleep early: a key came, or a file was put into the game's folder.
  let wake = null;
  q7Keys.whenKey(() => { if (wake) wake(); });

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
    return new Promise((resolve) => {
      turnWaiters.push(resolve);
      turnChannel.port2.postMessage(0);
    });
  }

  // The game's sleep: a timer for the wait, to the next whole millisecond (a key ends it early);
  // a bare turn for no wait at all. The game looks at the clock itself and sleeps again until its
  // deadline. A timer set from a timer's callback, five deep, is held to 4 ms at least: a wait of
  // 4 ms or more resumes the game from its timer, where the hold cannot lengthen it, while a
  // shorter one is set from a turn of its own and resumes from another.
  const TIMER_HOLD_MS = 4;
  function sleep(ms) {
    if (q7Keys.pending() || ms <= 0) return nextTurn();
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
        if (q7Keys.pending()) done(); // came during the turn before the timer
      };
      if (long) start(); else nextTurn().then(start);
    });
  }

  // ---- The game --------------------------------------------------------------------------------

  function programEnded(status) {
    q7Keys.end();
    q7Files.forgetGame();
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'play again';
    again.addEventListener('click', () => location.reload());
    const parts = ['The game has ended. Press Enter or ', again];
    if (q7Files.hasRecording()) {
      const save = document.createElement('button');
      save.type = 'button';
      save.textContent = 'save the recording';
      save.addEventListener('click', q7Files.saveRecording);
      parts.push(', or ', save);
    }
    parts.push('.');
    q7Layout.showNotice(parts, true);
    window.q7.status = status;
  }

  function followEnded(error) {
    q7Keys.end();
    window.q7.status = q7Party.ended(error);
  }

  function replayEnded(error) {
    q7Keys.end();
    window.q7.status = q7Replay.ended(error);
  }

  // What the game's host calls (hosts/web/web_bridge.cpp), each to the file that does it.
  const page = {
    sleep,
    takeKey: () => {
      const key = q7Keys.take();
      if (key) q7Files.keyTaken();
      return key;
    },
    keysPolled: q7Keys.ballPolled,
    showRect: q7Screen.showRect,
    audioRate: q7Sound.rate,
    audioFrameNow: q7Sound.frameNow,
    audioPush: q7Sound.push,
    audioWake: q7Sound.wake,
    offerFile: q7Files.offer,
    recordingBegins: q7Files.recordingBegins,
    recordingFails: q7Files.recordingFails,
    programEnded,
    resumeRefused: (reason) => {
      q7Keys.end();
      q7Files.resumeRefused(reason, kept);
      window.q7.status = 'resume refused';
    },
    replayEnded,
    followEnded,
    partySend: q7Party.send,
    say: q7Speech.say,
    showRow: q7Speech.showRow,
  };

  // What the page shows of itself, for the tests and the curious.
  window.q7 = {
    // What a player does who chooses not to take this game up again.
    forgetGame: () => q7Files.forgetGame(),
    arguments: gameArguments(location.search),
    status: null,
    firstFrameMs: q7Screen.firstFrameMs,
    drawn: q7Screen.drawn,
    layout: q7Layout.placed,
    checkProof: q7Files.checkProof,
    screenText: () => (game ? game.UTF8ToString(game._q7_screen_text()) : ''),
    audioPushed: q7Sound.stats,
    recordingName: q7Files.recordingName,
    soundStats: () => (game ? game.UTF8ToString(game._q7_sound_stats()) : ''),
    canvasDots: q7Screen.canvasDots,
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
    renderOffline: q7Sound.renderOffline,
  };

  // The page cannot start where the browser refuses it (WebAssembly from file://, say): it says
  // so in one line rather than leave a black screen.
  function cannotStart(why) {
    if (game || q7Keys.ended()) return;
    q7Keys.end();
    q7Screen.loadingGone();
    console.error('The game could not start: ' + why);
    q7Layout.showNotice([location.protocol === 'file:'
      ? 'This browser loads no WebAssembly from a file (file://), so the game cannot start: ' +
        'serve the folder (scripts/web --serve) or open the page in Firefox.'
      : 'The game could not start: ' + why + '.'], true);
  }

  // Kept by the browser for play with no network, and installable as an app.
  if ('serviceWorker' in navigator && window.isSecureContext && location.protocol !== 'file:') {
    navigator.serviceWorker.register('q7-offline.js').catch(() => {});
  }

  // A game this browser kept, left unfinished, offered before anything else is played.
  const kept = q7Replay.playing() || q7Party.wanted() ? null : q7Files.keptGame();
  function chooseKept() {
    if (!kept) return Promise.resolve(false);
    return new Promise((chosen) => {
      const button = (label, resume) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = label;
        b.addEventListener('click', () => {
          q7Layout.hideNotice();
          q7Keys.field.focus();
          chosen(resume);
        });
        return b;
      };
      const resume = button('Resume', true);
      q7Layout.showNotice(['A game was left unfinished here. ', resume, ' ',
                           button('New game', false)], true);
      resume.focus();
    });
  }

  q7Files.list();
  q7Layout.watch();
  // A link that carries a game: played as a replay, in a page of its own.
  if (q7Replay.linked()) {
    q7Replay.openLink();
    return;
  }
  // A party's page first joins it (q7-party.js), then follows its game.
  const joining = q7Party.wanted() ? q7Party.ask() : Promise.resolve();
  Promise.all([createQ7({ page, onAbort: (what) => cannotStart(String(what)) }), joining])
    .then(([module]) => {
      game = module;
      q7Files.useGame(module);
      q7English.useGame(module);
      if (q7Party.wanted()) {
        q7Party.useGame(module, () => { if (wake) wake(); });
        module.callMain(['--follow']);
        return;
      }
      if (q7Replay.playing()) {
        module.callMain(q7Replay.argumentsFor(module));
        return;
      }
      chooseKept().then((resume) => {
        if (!resume) q7Files.forgetGame(false);
        module.callMain(resume ? q7Files.resumeArguments(module, kept) : window.q7.arguments);
      });
    }, (error) => cannotStart(String(error && error.message || error)));
})();
