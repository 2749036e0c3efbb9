// The page for those who play by ear. The old machine's voice device read aloud what the game
// wrote through its console stream; the game hands each of those utterances to the page, which
// puts it in a live region (a screen reader says it) and, when the player has turned Speak on,
// says it in the browser's own voice. Beside the canvas stands a text copy of the screen's 25
// rows, kept up to date a row at a time, for reading the screen at leisure. With the Language
// switch on English (q7-english.js), the region and the voice have each utterance in English,
// marked as such, and the voice is an English one; the queue's rules are the same.
'use strict';

const q7Speech = (() => {
  // ---- The live region: every utterance, always -----------------------------------------------

  // A screen reader says what is added; what is removed is not said, so the region keeps only
  // the last few for the reader to look back on.
  const LOG_MOST = 30;
  const log = document.getElementById('spoken');

  function addToLog(text, lang) {
    const line = document.createElement('p');
    line.textContent = text;
    if (lang) line.lang = lang;
    log.append(line);
    while (log.childElementCount > LOG_MOST) log.firstElementChild.remove();
  }

  // ---- The text copy of the screen ---------------------------------------------------------------

  const rows = document.getElementById('screen-rows');
  const ROWS = 25;
  for (let i = 0; i < ROWS; i++) rows.append(document.createElement('div'));

  // Row 1..25 reads `text` now: the game sends only the rows that changed.
  function showRow(row, text) {
    const line = rows.children[row - 1];
    if (line) line.textContent = text;
  }

  // ---- The browser's voice ---------------------------------------------------------------------

  const STORE_KEY = 'q7.speak';
  const synth = window.speechSynthesis || null;
  const speakBox = document.getElementById('speak');
  const speakNote = document.getElementById('speak-note');

  // Utterances waiting for the voice. It says them one at a time, in order, and nothing is
  // lost while it merely lags; a backlog of more than 8 utterances or 1,024 bytes is stale
  // (the ball has long stopped on the number still waiting to be read) and loses its oldest,
  // so that what is heard next is what happens now. The newest is always kept whole. These
  // are the desktop's speech host's numbers, so every host cuts alike.
  const BACKLOG_UTTERANCES = 8;
  const BACKLOG_BYTES = 1024;
  const utf8 = new TextEncoder();
  const waiting = []; // { text, bytes, lang }
  let waitingBytes = 0;
  let speaking = null; // the utterance being said, held so the browser does not collect it
  let speakingTimer = 0;
  let on = false;

  // The setting is kept in the browser's storage; storage that is missing, forbidden or holds
  // anything but our own word leaves Speak off.
  function remembered() {
    try {
      return window.localStorage.getItem(STORE_KEY) === 'on';
    } catch (error) {
      return false;
    }
  }

  function remember(value) {
    try {
      window.localStorage.setItem(STORE_KEY, value ? 'on' : 'off');
    } catch (error) {
      // Not kept: Speak is as chosen until the page is left.
    }
  }

  // A voice of each language the page speaks, the browser's own where it has one.
  const voices = { ja: null, en: null };
  const LANGS = { ja: 'ja-JP', en: 'en-US' };
  const NAMES = { ja: 'Japanese', en: 'English' };
  function findVoice() {
    const all = synth.getVoices();
    for (const lang of Object.keys(voices)) {
      const of = new RegExp('^' + lang + '(-|_|$)', 'i');
      voices[lang] = all.find((v) => of.test(v.lang) && v.localService) ||
                     all.find((v) => of.test(v.lang)) || null;
    }
    if (on) noteVoice();
  }

  function noteVoice() {
    const lang = q7English.on() ? 'en' : 'ja';
    speakNote.textContent = voices[lang] || !synth.getVoices().length ? ''
        : 'This browser has no ' + NAMES[lang] + ' voice; its own voice reads.';
  }

  // Browsers let a page speak only after the player has pressed a key or clicked.
  function mayStart() {
    return !navigator.userActivation || navigator.userActivation.hasBeenActive;
  }

  function speakNext() {
    if (!on || speaking || !waiting.length || !mayStart()) return;
    const next = waiting.shift();
    waitingBytes -= next.bytes;
    const text = next.text;
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.lang = LANGS[next.lang];
    if (voices[next.lang]) utterance.voice = voices[next.lang];
    const done = () => {
      if (speaking !== utterance) return;
      clearInterval(speakingTimer);
      speaking = null;
      speakNext();
    };
    utterance.onend = done;
    utterance.onerror = done;
    speaking = utterance;
    // A voice that dropped the utterance without a word does not hold the rest up: once the
    // browser has been silent, with nothing pending, for two looks in a row, it is done.
    let silentLooks = 0;
    speakingTimer = setInterval(() => {
      silentLooks = synth.speaking || synth.pending ? 0 : silentLooks + 1;
      if (silentLooks >= 2) done();
    }, 1000);
    synth.speak(utterance);
  }

  function speakLater(text, lang) {
    if (!on) return;
    const bytes = utf8.encode(text).length;
    waiting.push({ text, bytes, lang });
    waitingBytes += bytes;
    while (waiting.length > 1 &&
           (waiting.length > BACKLOG_UTTERANCES || waitingBytes > BACKLOG_BYTES)) {
      waitingBytes -= waiting.shift().bytes;
    }
    speakNext();
  }

  function setSpeak(value) {
    on = value && synth !== null;
    speakBox.checked = on;
    if (on) {
      noteVoice();
      speakNext();
    } else {
      waiting.length = 0;
      waitingBytes = 0;
      clearInterval(speakingTimer);
      speaking = null;
      if (synth) synth.cancel();
      speakNote.textContent = '';
    }
  }

  if (synth) {
    findVoice();
    if (synth.addEventListener) synth.addEventListener('voiceschanged', findVoice);
    speakBox.addEventListener('change', () => {
      setSpeak(speakBox.checked);
      remember(on);
      // The keys go back to the game, as after the page's other buttons.
      q7Keys.field.focus();
    });
    // What waited for the first key is said at it.
    for (const kind of ['keydown', 'pointerdown']) {
      window.addEventListener(kind, () => setTimeout(speakNext), true);
    }
    setSpeak(remembered());
  } else {
    speakBox.disabled = true;
    speakNote.textContent = 'This browser cannot speak.';
  }

  // ---- What the game calls -----------------------------------------------------------------------

  // An utterance of the game, its half-width katakana made full-width: speech engines, the
  // screen readers' among them, read those and stumble on the narrow ones; and its English
  // (none where the catalogue has none), which the region and the voice take in its place
  // while the page is in English.
  function say(text, formed) {
    q7English.heard(text, formed);
    const english = q7English.on() && Boolean(formed);
    addToLog(english ? formed : text, english ? 'en' : '');
    speakLater(english ? formed : text, english ? 'en' : 'ja');
  }

  return { say, showRow, languageChanged: () => { if (on && synth) noteVoice(); } };
})();
