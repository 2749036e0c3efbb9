// A recording played again in the page, as q7 --replay plays it: chosen in the bar or dropped
// on the page, at the speed the bar says; any key ends it. The page starts afresh for it (the
// game runs once a page), with the recording handed over in the tab's own storage.
'use strict';

const q7Replay = (() => {
  const REPLAY_STORE = 'q7.replay';
  const REPLAY_MOST_BYTES = 4 << 20;
  const REPLAY_PATH = '/replays/recording.q7rec';
  const replaySpeed = document.getElementById('replay-speed');
  let replaying = null; // the recording this page plays: { name, text, speed }

  async function replayFile(file) {
    if (file.size > REPLAY_MOST_BYTES) {
      q7Layout.showNotice([file.name + ' is too large to be a recording.'], false);
      return;
    }
    const text = await file.text();
    try {
      sessionStorage.setItem(REPLAY_STORE, JSON.stringify({ name: file.name, text,
                                                           speed: Number(replaySpeed.value) }));
    } catch (error) {
      q7Layout.showNotice(['The browser keeps no recording for the replay: ' + error.message + '.'],
                          false);
      return;
    }
    location.href = '?replay';
  }

  // The recording this page was opened to play, taken once: a reload plays a game.
  function takeReplay() {
    if (!new URLSearchParams(location.search).has('replay')) return null;
    try {
      const kept = JSON.parse(sessionStorage.getItem(REPLAY_STORE) || 'null');
      sessionStorage.removeItem(REPLAY_STORE);
      return kept && typeof kept.text === 'string' ? kept : null;
    } catch (error) {
      return null;
    }
  }

  // The game's arguments for the replay, with the recording put where the game reads it.
  function replayArguments(module) {
    module.FS.mkdir('/replays');
    module.FS.writeFile(REPLAY_PATH, replaying.text);
    return ['--replay', REPLAY_PATH, String(replaying.speed || 1)];
  }

  // The replay has ended, by itself or refused: says so, and gives the page's status for it.
  function replayEnded(error) {
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'play a game';
    again.addEventListener('click', () => { location.href = '?'; });
    // The game read the recording from the page's own copy: its messages name the file picked.
    const why = error ? String(error).split(REPLAY_PATH).join(replaying.name) : '';
    q7Layout.showNotice([error ? 'The replay of ' + replaying.name + ' stopped: ' + why + '. '
                      : 'The replay of ' + replaying.name + ' has ended. ', again], true);
    return error ? 'replay refused' : 'replayed';
  }

  document.getElementById('replay-file').addEventListener('change', (event) => {
    if (event.target.files.length) replayFile(event.target.files[0]);
    event.target.value = '';
  });
  // A recording dropped anywhere but on the proof checker.
  window.addEventListener('drop', (event) => {
    if (event.target.closest && event.target.closest('#check')) return;
    const file = [...event.dataTransfer.files].find((f) => /\.q7rec$/i.test(f.name));
    if (file) replayFile(file);
  });

  replaying = takeReplay();
  if (replaying) {
    document.title = 'Q7 — replay of ' + replaying.name;
    replaySpeed.value = String(replaying.speed || 1);
  }

  return { playing: () => Boolean(replaying), argumentsFor: replayArguments, ended: replayEnded };
})();
