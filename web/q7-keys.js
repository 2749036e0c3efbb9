// The PC's keyboard: the page's keys while the game field has the focus, and the keypad on the
// screen. Both hand the game the same thing: a named key by its KeyboardEvent.code, which the
// host turns into the PC's key through the one table of today's keys, or typed text.
'use strict';

const q7Keys = (() => {
  // Keys the PC has that are not text; the browser's own use of them (help, back, scrolling,
  // search) is kept from it while the game has the keys. Tab and F6 are not among them: they
  // move the focus out of the game and back (the game reads no TAB; the keypad has an f·6).
  const NAMED_KEYS = new Set([
    'F1', 'F2', 'F3', 'F4', 'F5', 'F7', 'F8', 'F9', 'F10',
    'Home', 'End', 'Insert', 'Delete', 'PageUp', 'PageDown',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Backspace', 'Enter', 'NumpadEnter', 'Escape',
  ]);

  const keysField = document.getElementById('keys');
  const keyQueue = [];
  let keyCame = null; // told of every key taken in: the game's sleep ends early
  let ended = false;

  function pushKey(key) {
    if (ended) return;
    keyQueue.push(key);
    if (keyCame) keyCame();
  }

  function takeKey() {
    return keyQueue.length ? keyQueue.shift() : null;
  }

  function pushNamed(code, shift) { pushKey({ named: true, text: code, shift: !!shift }); }
  function pushText(text) { pushKey({ named: false, text, shift: false }); }

  keysField.addEventListener('keydown', (event) => {
    q7Sound.start();
    if (event.isComposing || event.keyCode === 229) return; // the input method has it
    if (ended) {
      if (event.code === 'Enter' || event.code === 'Space') location.reload();
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return; // the browser's and the system's
    if (NAMED_KEYS.has(event.code)) {
      event.preventDefault();
      pushNamed(event.code, event.shiftKey);
    } else if ([...event.key].length === 1) {
      event.preventDefault();
      pushText(event.key);
    }
  });

  // What an input method composed (a Japanese name) comes as one text.
  keysField.addEventListener('compositionend', (event) => {
    if (event.data) pushText(event.data);
    keysField.value = '';
  });

  // Text that came without a key event the page could read (some on-screen keyboards).
  keysField.addEventListener('input', (event) => {
    if (event.isComposing) return;
    if (event.inputType === 'insertText' && event.data) pushText(event.data);
    if (event.inputType !== 'insertCompositionText') keysField.value = '';
  });

  // A click or a touch on the screen gives the keys back to the game; at the start prompt and
  // while the ball runs a tap is also the SPACE that starts or stops it (the game looks at the
  // keys between the ball's moves only then).
  let ballPolledMs = -Infinity;
  const BALL_RUNNING_MS = 400;

  // The game looks at the keys between the ball's moves (the ball is running), or waits for one.
  function ballPolled(polled) { ballPolledMs = polled ? performance.now() : -Infinity; }

  function ballRunning() {
    return performance.now() - ballPolledMs < BALL_RUNNING_MS;
  }

  // The prompt where any key starts the ball: a tap starts it, as SPACE does. Read off the
  // game's own screen, as it stands now.
  function atStartPrompt() {
    return ballPolledMs === -Infinity && !!window.q7 &&
           window.q7.screenText().includes('スペースキーで');
  }

  q7Layout.stage.addEventListener('pointerdown', (event) => {
    q7Sound.start();
    event.preventDefault();
    if (event.pointerType !== 'mouse' && (ballRunning() || atStartPrompt())) pushText(' ');
    keysField.focus({ preventScroll: true });
  });
  window.addEventListener('load', () => keysField.focus());

  return {
    field: keysField,
    pushNamed,
    pushText,
    take: takeKey,
    pending: () => keyQueue.length > 0,
    whenKey: (told) => { keyCame = told; },
    // The game has ended: keys go nowhere, and Enter or SPACE plays again.
    end: () => { ended = true; },
    ended: () => ended,
    ballPolled,
  };
})();
