// The game in English beside its Japanese, never over it: the Language switch (remembered in
// the browser's storage), the subtitles under the screen (the last utterances in English, from
// the game's translation catalogue) and the key to the screen, a panel that gives the English of
// the legend, the goal ladder, the money column and the bets as the screen shows them now. The
// live region and the page's voice take the language from here (q7-speech.js).
'use strict';

const q7English = (() => {
  const STORE_KEY = 'q7.lang';
  const SUBTITLE_LINES = 3;
  const section = document.getElementById('english');
  const subtitles = document.getElementById('subtitles');
  const keyRows = document.getElementById('screen-key-rows');
  const choice = document.getElementById('lang');
  let english = false;
  let screenKey = () => ''; // the game's key: "SHOWN\tENGLISH\n" a line

  // Storage that is missing, forbidden or holds anything but our own word leaves Japanese.
  function remembered() {
    try {
      return window.localStorage.getItem(STORE_KEY) === 'en';
    } catch (error) {
      return false;
    }
  }

  function remember(value) {
    try {
      window.localStorage.setItem(STORE_KEY, value ? 'en' : 'ja');
    } catch (error) {
      // Not kept: the language is as chosen until the page is left.
    }
  }

  // The key as the game reads it off its screen now.
  function showKey() {
    if (!english) return;
    const rows = [];
    for (const line of screenKey().split('\n')) {
      const tab = line.indexOf('\t');
      if (tab < 0) continue;
      const row = document.createElement('tr');
      const shown = document.createElement('td');
      shown.lang = 'ja';
      shown.textContent = line.slice(0, tab);
      const formed = document.createElement('td');
      formed.textContent = line.slice(tab + 1);
      row.append(shown, formed);
      rows.push(row);
    }
    keyRows.replaceChildren(...rows);
  }

  function set(value) {
    english = value;
    choice.value = english ? 'en' : 'ja';
    section.hidden = !english;
    document.body.classList.toggle('english', english);
    showKey();
    q7Layout.relayout();
    if (typeof q7Speech !== 'undefined') q7Speech.languageChanged();
  }

  // The key opened or closed changes the room under the screen.
  document.getElementById('screen-key').addEventListener('toggle', () => q7Layout.relayout());

  choice.addEventListener('change', () => {
    set(choice.value === 'en');
    remember(english);
    // The keys go back to the game, as after the page's other switches.
    q7Keys.field.focus();
  });
  set(remembered());

  // An utterance of the game and its English (empty where the catalogue had none).
  function heard(text, formed) {
    if (!english) return;
    const line = document.createElement('p');
    line.textContent = formed || text;
    // The ball's cells, one after another: the newest takes the place of the one before.
    const number = /^\d+$/.test(line.textContent);
    const last = subtitles.lastElementChild;
    if (number && last && last.dataset.number) last.remove();
    if (number) line.dataset.number = '1';
    subtitles.append(line);
    while (subtitles.childElementCount > SUBTITLE_LINES) subtitles.firstElementChild.remove();
    showKey();
  }

  return {
    heard,
    on: () => english,
    useGame(game) {
      screenKey = () => game.UTF8ToString(game._q7_screen_key());
      showKey();
    },
  };
})();
