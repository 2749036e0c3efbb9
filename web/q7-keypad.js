// The keys of the PC the game needs, on the screen, for a touch device (shown there by itself)
// and for anyone who asks for them: the digits, the period, BS, RETURN, ESC, SPACE and HELP,
// and the function keys behind one more touch. A key here is the same named key or text the
// keyboard sends, and goes through the same table.
'use strict';

const q7Keypad = (() => {
  const keypad = document.getElementById('keypad');
  const keypadSwitch = document.getElementById('keypad-switch');
  const KEYPAD_STORE = 'q7.keypad';
  const keysField = q7Keys.field;

  // [grid area, label, what it sends, the name a screen reader says]
  const KEYPAD_KEYS = [
    ['esc', 'ESC', { code: 'Escape' }, 'Escape'],
    ['help', 'HELP', { code: 'End' }, 'Help'],
    ['fn', 'f·', { fn: true }, 'Function keys'],
    ['kb', '⌨', { keyboard: true }, 'The system keyboard, for names'],
    ['bs', 'BS', { code: 'Backspace' }, 'Back space'],
    ['dot', '.', { text: '.' }, 'Period: all the money'],
    ['sp', 'SPACE', { text: ' ' }, 'Space'],
    ['ret', 'RETURN', { code: 'Enter' }, 'Return'],
  ];
  for (let d = 0; d <= 9; d++) KEYPAD_KEYS.push(['k' + d, String(d), { text: String(d) }, null]);
  // f·1 to f·10 stand where the digits 1 to 9 and 0 stand.
  for (let f = 1; f <= 10; f++) {
    KEYPAD_KEYS.push(['k' + (f % 10), 'f·' + f, { code: 'F' + f, function: true }, 'F' + f]);
  }

  function keypadPress(sends) {
    q7Sound.start();
    if (sends.fn) { keypad.classList.toggle('fn'); return; }
    if (sends.keyboard) {
      // The system's keyboard comes up for the game field: typing a name.
      keysField.blur();
      keysField.inputMode = 'text';
      keysField.focus({ preventScroll: true });
      return;
    }
    if (q7Keys.ended()) {
      if (sends.code === 'Enter' || sends.text === ' ') location.reload();
      return;
    }
    if (sends.code) q7Keys.pushNamed(sends.code, false);
    else q7Keys.pushText(sends.text);
    if (sends.function) keypad.classList.remove('fn');
  }

  for (const [area, label, sends, name] of KEYPAD_KEYS) {
    const key = document.createElement('button');
    key.type = 'button';
    key.textContent = label;
    key.style.gridArea = area;
    if (sends.function) key.classList.add('function');
    else if (/^k\d$/.test(area)) key.classList.add('digit');
    if (name) key.setAttribute('aria-label', name);
    key.dataset.key = sends.code || sends.text || area;
    // The keypad never takes the focus from the game field: the keyboard's keys still go there.
    key.addEventListener('mousedown', (event) => event.preventDefault());
    key.addEventListener('click', (event) => {
      keypadPress(sends);
      if (event.detail > 0 && !sends.keyboard) keysField.focus({ preventScroll: true });
    });
    keypad.append(key);
  }

  // Shown on a touch device unless the player said otherwise; the switch in the bar says.
  function keypadWanted() {
    const said = (() => { try { return localStorage.getItem(KEYPAD_STORE); } catch (e) { return null; } })();
    if (said === 'on' || said === 'off') return said === 'on';
    return navigator.maxTouchPoints > 0 ||
      (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  }

  function keypadShown() { return !keypad.hidden; }

  function setKeypad(shown) {
    keypad.hidden = !shown;
    keypadSwitch.setAttribute('aria-pressed', shown ? 'true' : 'false');
    // With the keypad there the system's keyboard stays down until asked for.
    keysField.inputMode = shown ? 'none' : 'text';
  }

  function showKeypad(shown) {
    setKeypad(shown);
    q7Layout.layout();
  }

  // A touch screen that comes or goes (a tablet's keyboard taken off) takes the keypad with it,
  // unless the player chose.
  function followTouch() {
    const wanted = keypadWanted();
    if (wanted !== keypadShown()) setKeypad(wanted);
  }

  keypadSwitch.addEventListener('click', () => {
    const shown = !keypadShown();
    try {
      localStorage.setItem(KEYPAD_STORE, shown ? 'on' : 'off');
    } catch (e) { /* kept for now */ }
    showKeypad(shown);
  });
  keysField.addEventListener('blur', () => { if (keypadShown()) keysField.inputMode = 'none'; });
  setKeypad(keypadWanted());

  return { shown: keypadShown, followTouch };
})();
