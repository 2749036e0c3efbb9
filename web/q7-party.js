// The page as a device of a party that q7 --party hosts (the page is then served by it): a
// form for the room code, a name and a seat (or watching), the host's frames handed to the game
// as they come, this device's keys sent back, and a dropped connection taken up again with the
// seat's token. The token is kept in the browser's storage for this host and room, never in the
// address, so that a reload or a phone that slept gets the same seat back.
'use strict';

const q7Party = (() => {
  const wanted = new URLSearchParams(location.search).has('party');
  const COMING_BACK_MS = 1000;
  const COMING_BACK_TRIES = 30;
  let game = null;
  let wake = () => {};
  let ws = null;
  let code = '';
  let choice = 'watch';
  let seat = 0;
  let ended = false;
  let gone = false;
  let tries = 0;
  let joined = null; // resolves once the host has given a seat or a place to watch
  const waiting = []; // frames (or a new connection's mark) the game has not been given yet

  const status = document.createElement('p');
  status.id = 'party-status';
  status.setAttribute('role', 'status');

  function storeKey() { return 'q7.party.' + location.host + '.' + code; }
  function kept() {
    try { return JSON.parse(localStorage.getItem(storeKey()) || 'null'); } catch (e) { return null; }
  }
  function keep(value) {
    try {
      if (value) localStorage.setItem(storeKey(), JSON.stringify(value));
      else localStorage.removeItem(storeKey());
    } catch (e) { /* a browser that keeps nothing: the seat lasts as long as the connection */ }
  }

  function say(text) { status.textContent = text; }

  // `text` in the game's memory for `call` (pointer, length), freed after.
  function withText(text, call) {
    const bytes = new TextEncoder().encode(text);
    const at = game._malloc(bytes.length + 1);
    game.HEAPU8.set(bytes, at);
    game.HEAPU8[at + bytes.length] = 0;
    call(at, bytes.length);
    game._free(at);
  }

  // A frame for the game, or null for a new connection, kept in their order.
  function toGame(item) {
    if (!game) { waiting.push(item); return; }
    if (item === null) game._q7_party_reconnected();
    else withText(item, (at, length) => game._q7_party_frame(at, length));
    wake();
  }

  function heard(text, settle) {
    const words = text.split(' ');
    if (words[0] === 'seat' && words.length === 3) {
      seat = Number(words[1]);
      keep({ seat, token: words[2] });
      say('You play as player ' + seat + '.');
      settle(true);
      return;
    }
    if (text === 'watching') { say('You are watching.'); settle(true); return; }
    if (words[0] === 'refused') {
      const why = words.slice(1).join(' ');
      if (why === 'unknown token') keep(null); // a room of another game: choose again
      settle(false, why);
      if (game) toGame(text); // the game stops following, and says why
      return;
    }
    if (words[0] === 'turn') { say('It is ' + words.slice(2).join(' ') + "'s turn."); return; }
    if (words[0] === 'asked') {
      say(Number(words[1]) === seat ? 'Your turn.' : words.slice(2).join(' ') + "'s turn.");
      return;
    }
    if (words[0] === 'note') { say(words.slice(1).join(' ')); return; }
    if (text === 'end') ended = true;
    toGame(text);
  }

  function connect(first) {
    return new Promise((resolve) => {
      let settled = false;
      const settle = (ok, why) => { if (!settled) { settled = true; resolve({ ok, why }); } };
      ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host +
                         '/party');
      ws.onopen = () => {
        if (!first) toGame(null);
        ws.send('hello ' + code);
        const mine = kept();
        ws.send(mine ? 'back ' + mine.token : choice);
      };
      ws.onmessage = (event) => { if (typeof event.data === 'string') heard(event.data, settle); };
      ws.onclose = () => {
        settle(false, 'the party did not answer');
        if (ended || gone || !game) return;
        if (++tries > COMING_BACK_TRIES) {
          gone = true;
          say('The party\'s host is gone.');
          withText("the party's host is gone", (at) => game._q7_party_gone(at));
          wake();
          return;
        }
        say('The connection dropped: joining again...');
        setTimeout(() => connect(false).then((r) => { if (r.ok) tries = 0; }), COMING_BACK_MS);
      };
    });
  }

  // The form; resolves once this device has joined.
  function ask() {
    const form = document.createElement('form');
    form.id = 'party-form';
    form.innerHTML =
      '<h2>Join the party</h2>' +
      '<label>Room code <input id="party-code" inputmode="numeric" autocomplete="off" ' +
      'pattern="[0-9]{6}" maxlength="6" required></label> ' +
      '<label>Your name <input id="party-name" maxlength="32" autocomplete="nickname"></label> ' +
      '<label>Seat <select id="party-seat"><option value="">watch</option>' +
      [1, 2, 3, 4, 5, 6, 7, 8].map((n) => '<option>' + n + '</option>').join('') +
      '</select></label> <button type="submit">Join</button>';
    form.append(status);
    document.body.prepend(form);
    return new Promise((resolve) => {
      form.addEventListener('submit', async (event) => {
        event.preventDefault();
        code = form.querySelector('#party-code').value.trim();
        const name = form.querySelector('#party-name').value.replace(/[\x00-\x1f\x7f]/g, '').trim();
        const chosen = form.querySelector('#party-seat').value;
        choice = chosen ? 'seat ' + chosen + (name ? ' ' + name : '') : 'watch';
        say('Joining...');
        const answer = await connect(true);
        if (!answer.ok) { say('The party refused: ' + answer.why + '.'); return; }
        form.querySelector('h2').textContent = 'The party';
        for (const part of form.querySelectorAll('label, button')) part.hidden = true;
        resolve();
      });
    });
  }

  return {
    wanted: () => wanted,
    ask,
    // The game is running: the frames that came meanwhile are its now.
    useGame(module, wakeGame) {
      game = module;
      wake = wakeGame;
      for (const item of waiting.splice(0)) toGame(item);
    },
    // A key pressed here, as the recording writes it: the host decides what it does.
    send(line) {
      if (!seat) { say('Watchers do not play.'); return; }
      if (ws && ws.readyState === WebSocket.OPEN) ws.send(line);
    },
    ended(why) {
      ended = true;
      if (ws) ws.close();
      say(why ? 'The party stopped: ' + why + '.' : 'The party\'s game has ended.');
      return why ? 'party stopped' : 'party ended';
    },
  };
})();
