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

  // Utterances waiting for the voice, current by kind and by time as the desktop's speech
  // keeps them. A message (a prompt, an echo, a refusal, a result, a goal) is said whole and in
  // order and never dropped for anything else; the slowing ball's numbers are progress: a
  // waiting number is replaced by the next, none waits once a message has come, and a message
  // ends a number being said. What waits is bounded by the time it takes to say: a number that
  // would be heard more than 1.5 s late is not kept, and no more than a minute of messages
  // waits. A key the player presses cuts what is being said, as a screen reader's speech does.
  const MESSAGE_MS = 250;
  const MS_PER_CHAR = 180;
  const PROGRESS_LATE_MS = 1500;
  const BACKLOG_MS = 60000;
  const waiting = []; // { text, lang, progress }
  const expectedMs = (text) => MESSAGE_MS + MS_PER_CHAR * [...text.replace(/ /g, '')].length;
  const waitingMs = () => waiting.reduce((ms, w) => ms + expectedMs(w.text), 0);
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

  // A browser may list its voices a moment after the page asks: "no voice at all" waits a
  // little before it is said. Chromium on Linux has voices only when it was started with
  // --enable-speech-dispatcher (speech-dispatcher's, espeak-ng's Japanese among them).
  const NO_VOICE = 'This browser has no voice at all, so Speak says nothing' +
      (/Linux/.test(navigator.userAgent) && /Chrom/.test(navigator.userAgent)
        ? ': on Linux, Chromium speaks only when started with --enable-speech-dispatcher.' : '.');
  let voiceLook = 0;
  function noteVoice() {
    clearTimeout(voiceLook);
    if (synth.getVoices().length) {
      const lang = q7English.on() ? 'en' : 'ja';
      speakNote.textContent = voices[lang] ? ''
          : 'This browser has no ' + NAMES[lang] + ' voice; its own voice reads.';
      return;
    }
    voiceLook = setTimeout(() => {
      if (on && !synth.getVoices().length) speakNote.textContent = NO_VOICE;
    }, 1500);
  }

  // Browsers let a page speak only after the player has pressed a key or clicked.
  function mayStart() {
    return !navigator.userActivation || navigator.userActivation.hasBeenActive;
  }

  function speakNext() {
    if (!on || speaking || !waiting.length || !mayStart()) return;
    const next = waiting.shift();
    const text = next.text;
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.q7Progress = next.progress;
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

  function dropProgress() {
    for (let i = waiting.length - 1; i >= 0; i--) if (waiting[i].progress) waiting.splice(i, 1);
  }

  // What is being said stops; the browser tells its end, which is no longer ours.
  function cutSpeaking() {
    if (!speaking) return;
    speaking = null;
    clearInterval(speakingTimer);
    synth.cancel();
    speakNext();
  }

  function speakLater(text, lang, progress) {
    if (!on) return;
    dropProgress();
    if (progress) {
      if (waitingMs() > PROGRESS_LATE_MS) return;
      waiting.push({ text, lang, progress });
    } else {
      waiting.push({ text, lang, progress });
      while (waiting.length > 1 && waitingMs() > BACKLOG_MS) waiting.shift();
      if (speaking && speaking.q7Progress) return cutSpeaking();
    }
    speakNext();
  }

  function keyPressed() {
    dropProgress();
    cutSpeaking();
  }

  function setSpeak(value) {
    on = value && synth !== null;
    speakBox.checked = on;
    if (on) {
      noteVoice();
      speakNext();
    } else {
      waiting.length = 0;
      clearInterval(speakingTimer);
      speaking = null;
      if (synth) synth.cancel();
      clearTimeout(voiceLook);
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
    q7Keys.field.addEventListener('keydown', keyPressed);
    setSpeak(remembered());
  } else {
    speakBox.disabled = true;
    speakNote.textContent = 'This browser cannot speak.';
  }

  // ---- The whole session, to read and to save -------------------------------------------------

  const transcriptBox = document.getElementById('transcript');
  const saveTranscript = document.getElementById('save-transcript');
  const TRANSCRIPT_SHOWN = 5000; // lines on the page; the saved transcript keeps them all
  const transcript = [];
  const history = []; // what was said, for saying again
  let back = 0;

  const two = (n) => String(n).padStart(2, '0');
  function clockNow() {
    const d = new Date();
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
           `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}.` +
           String(d.getMilliseconds()).padStart(3, '0');
  }

  function note(text) {
    const line = clockNow() + ' ' + text;
    transcript.push(line);
    if (!transcriptBox) return;
    const p = document.createElement('p');
    p.textContent = line;
    transcriptBox.append(p);
    while (transcriptBox.childElementCount > TRANSCRIPT_SHOWN) transcriptBox.firstElementChild.remove();
    if (saveTranscript) saveTranscript.disabled = false;
  }

  if (saveTranscript) {
    saveTranscript.addEventListener('click', () => {
      const d = new Date();
      const name = `q7-transcript-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
                   `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.txt`;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([transcript.join('\n') + '\n'],
                                                { type: 'text/plain;charset=utf-8' }));
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    });
  }

  // ---- On demand: again, the one before, the state now ----------------------------------------

  // Said at once, cutting what is being said; in the live region too, for a screen reader.
  function sayNow(text, lang) {
    addToLog(text, lang === 'en' ? 'en' : '');
    if (!on) return;
    waiting.unshift({ text, lang, progress: false });
    cutSpeaking();
    speakNext();
  }

  function again(step) {
    if (!history.length) return sayNow('まだ なにも ありません', 'ja');
    back = Math.min(back + step, history.length - 1);
    const said = history[history.length - 1 - back];
    sayNow(said.text, said.lang);
  }

  // The state as the screen shows it: the money column and the bets beside the ring (its own
  // marks left out), the prompt rows, and what the ball came to last.
  let lastResult = '';
  let afterProgress = false;
  function stateNow() {
    const parts = [];
    for (let row = 12; row <= 25; row++) {
      const text = (rows.children[row - 1].textContent || '')
          .replace(/[○◎●←→↑↓・\u2500-\u257f]/g, ' ').replace(/\s+/g, ' ').trim();
      if (text && (row >= 21 || /[0-9０-９]/.test(text))) parts.push(text);
    }
    if (lastResult && !parts.some((p) => lastResult.includes(p))) parts.push('まえの けっか ' + lastResult);
    const text = parts.join(' ') || 'まだ なにも ありません';
    note(text);
    sayNow(text, 'ja');
  }

  // The screen's hints, which the game only draws (the number range, RETURN's default, the
  // period's stake, the payouts, the goal ladder): while Screen hints is on, each is said once
  // as it appears, and again when it comes back. A stretch of a row is a hint when some word of
  // it was never said; the ring's own marks are no hint.
  const hintsBox = document.getElementById('hints');
  let hintsSaid = new Set();
  function newHints() {
    const words = new Set();
    for (const said of history.slice(-12)) for (const w of said.shown.split(' ')) words.add(w);
    const now = new Set();
    const fresh = [];
    for (let row = 3; row <= 25; row++) {
      for (const stretch of (rows.children[row - 1].textContent || '').split(/ {2,}/)) {
        const text = stretch.replace(/[\u2500-\u257f]/g, ' ').replace(/\s+/g, ' ').trim();
        if (!text || /[○◎●]|^[・ ]+$/.test(text) || text.split(' ').every((w) => words.has(w))) continue;
        now.add(text);
        if (!hintsSaid.has(text)) fresh.push(text);
      }
    }
    hintsSaid = now;
    return fresh;
  }
  function sayHints() {
    if (!hintsBox || !hintsBox.checked) return;
    const fresh = newHints();
    if (!fresh.length) return;
    const text = fresh.join(' ');
    note(text);
    addToLog(text, '');
    speakLater(text, 'ja', false);
  }
  if (hintsBox) {
    hintsBox.addEventListener('change', () => {
      hintsSaid = new Set();
      sayNow(hintsBox.checked ? 'がめんの あんないを よみます' : 'がめんの あんないを よみません', 'ja');
      // The screen's text copy follows the game a moment later while the ball runs.
      if (hintsBox.checked) setTimeout(sayHints, 300);
      q7Keys.field.focus();
    });
  }

  for (const [id, act] of [['say-again', () => again(0)], ['say-back', () => again(1)],
                           ['say-state', stateNow]]) {
    const button = document.getElementById(id);
    if (!button) continue;
    button.addEventListener('click', () => {
      act();
      q7Keys.field.focus();
    });
  }
  q7Keys.field.addEventListener('keydown', () => { back = 0; });

  // ---- What the game calls -----------------------------------------------------------------------

  // An utterance of the game, its half-width katakana made full-width: speech engines, the
  // screen readers' among them, read those and stumble on the narrow ones; its English (none
  // where the catalogue has none), which the region and the voice take in its place while the
  // page is in English; `voice`, the same in kana readings for a Japanese voice that may read no
  // kanji; and whether it is progress (the ball's numbers).
  function say(text, formed, voice, progress) {
    q7English.heard(text, formed);
    const english = q7English.on() && Boolean(formed);
    addToLog(english ? formed : text, english ? 'en' : '');
    note(text);
    const spoken = english ? formed : (voice || text);
    const lang = english ? 'en' : 'ja';
    if (!progress) {
      if (afterProgress) lastResult = text;
      history.push({ text: spoken, lang, shown: text });
      if (history.length > 500) history.shift();
    }
    afterProgress = Boolean(progress);
    speakLater(spoken, lang, Boolean(progress));
    // The text copy is brought up to date at the game's wait, just after this.
    if (hintsBox && hintsBox.checked) setTimeout(sayHints, 300);
  }

  return { say, showRow, languageChanged: () => { if (on && synth) noteVoice(); } };
})();
