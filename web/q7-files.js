// The files of a game: the proof files it writes, offered for download and kept in the
// browser's storage; its recording, saved on request; and the checker for a proof file chosen
// or dropped on the page.
'use strict';

const q7Files = (() => {
  // ---- Files the game writes -------------------------------------------------------------------

  const STORE_KEY = 'q7.proofs';
  const STORE_MOST = 100;
  const proofList = document.getElementById('proofs');
  const keysField = q7Keys.field;
  // The game's module, once it has started: its files and its proof checker.
  let game = null;

  function storedProofs() {
    try {
      const list = JSON.parse(localStorage.getItem(STORE_KEY) || '[]');
      return Array.isArray(list) ? list : [];
    } catch (error) {
      return [];
    }
  }

  function bytesToBase64(bytes) {
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }

  function base64ToBytes(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function downloadLink(name, bytes, label) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = name;
    link.textContent = label;
    return link;
  }

  function listProofs() {
    const list = storedProofs();
    proofList.replaceChildren();
    if (!list.length) {
      const item = document.createElement('li');
      item.textContent = 'None yet: reach a goal.';
      proofList.append(item);
      return;
    }
    // An entry damaged in the storage (by hand, by another page of this origin) is skipped and
    // said, and the rest are listed.
    let damaged = 0;
    for (const proof of list.slice().reverse()) {
      let bytes;
      try {
        if (typeof proof.name !== 'string' || typeof proof.when !== 'string') throw new Error('fields');
        bytes = base64ToBytes(proof.bytes);
      } catch (error) {
        damaged++;
        continue;
      }
      const item = document.createElement('li');
      item.append(downloadLink(proof.name, bytes, proof.name), ' ' + proof.when.replace('T', ' ').slice(0, 19) + ' ');
      const check = document.createElement('button');
      check.type = 'button';
      check.textContent = 'check';
      check.addEventListener('click', () => showChecks([checkProof(proof.name, bytes)]));
      item.append(check);
      proofList.append(item);
    }
    if (damaged) {
      const item = document.createElement('li');
      item.textContent = damaged + (damaged === 1 ? ' stored entry is' : ' stored entries are') +
        ' damaged and left out.';
      proofList.append(item);
      console.warn('q7: ' + item.textContent);
    }
  }

  function offerFile(name, bytes) {
    const list = storedProofs();
    list.push({ name, when: new Date().toISOString(), bytes: bytesToBase64(bytes) });
    try {
      localStorage.setItem(STORE_KEY, JSON.stringify(list.slice(-STORE_MOST)));
    } catch (error) {
      // Storage full or forbidden: the file is still offered below.
    }
    listProofs();
    q7Layout.showNotice(['The game wrote ' + name + ': ', downloadLink(name, bytes, 'download it'),
                         ' (kept in this browser under Proof files).'], false);
  }

  // The game's exports are called directly: ccall would take a call made while the game sleeps
  // for one that has begun to sleep, and answer with a promise.

  // ---- The recording -------------------------------------------------------------------------

  // The game writes its recording into the module's files as it plays, a line a key; saving it
  // takes what is there now, so it can be saved again later and then holds more.
  const saveButton = document.getElementById('save-recording');
  const recordingNote = document.getElementById('recording-note');
  let recordingPath = null;

  function recordingName() {
    return recordingPath ? recordingPath.slice(recordingPath.lastIndexOf('/') + 1) : null;
  }

  function recordingBytes() {
    return recordingPath && game ? game.FS.readFile(recordingPath) : null;
  }

  function saveRecording() {
    const bytes = recordingBytes();
    if (!bytes) return;
    const link = downloadLink(recordingName(), bytes, '');
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    keysField.focus();
  }

  function recordingBegins(path) {
    recordingPath = path;
    saveButton.disabled = false;
    document.getElementById('share').disabled = false;
  }

  function recordingFails(reason) {
    recordingNote.textContent = 'No recording: ' + reason + '.';
  }

  saveButton.addEventListener('click', saveRecording);

  // ---- The game kept in the browser, to be taken up again --------------------------------------

  // The running game's recording goes into the browser's storage at every key and when the page
  // is hidden or left, so that a reload, or a phone that drops the tab, loses nothing: the next
  // visit offers it again. A game that has ended is not kept.
  const GAME_STORE = 'q7.game';
  const RESUME_FOLDER = '/recordings';
  let keeping = true;
  let keepSoon = null;
  let keyed = false; // a game with no key taken yet is not worth offering again

  function keepGame() {
    keepSoon = null;
    const bytes = keeping && keyed ? recordingBytes() : null;
    if (!bytes) return;
    try {
      localStorage.setItem(GAME_STORE, JSON.stringify({ name: recordingName(),
                                                        text: new TextDecoder().decode(bytes) }));
    } catch (error) {
      keeping = false; // storage full or forbidden: the game plays on, unkept
    }
  }

  // After the key the game has just taken is written down.
  function keyTaken() {
    keyed = true;
    if (keeping && recordingPath && !keepSoon) keepSoon = setTimeout(keepGame, 0);
  }

  // At the game's end for good; for a new game in its place, `stop` false.
  function forgetGame(stop = true) {
    if (stop) keeping = false;
    try { localStorage.removeItem(GAME_STORE); } catch (error) { /* nothing was kept */ }
  }

  function keptGame() {
    try {
      const kept = JSON.parse(localStorage.getItem(GAME_STORE) || 'null');
      const fits = kept && typeof kept.text === 'string' && typeof kept.name === 'string' &&
                   /^q7-[0-9-]+\.q7rec$/.test(kept.name);
      return fits ? kept : null;
    } catch (error) {
      return null;
    }
  }

  // The game's arguments that take `kept` up, with its recording put where the game reads it.
  function resumeArguments(module, kept) {
    const path = RESUME_FOLDER + '/' + kept.name;
    try { module.FS.mkdir(RESUME_FOLDER); } catch (error) { /* there already */ }
    module.FS.writeFile(path, kept.text);
    return ['--resume', path];
  }

  // A kept game that will not play (another version's, or damaged) is offered as a file.
  function resumeRefused(reason, kept) {
    forgetGame();
    const save = downloadLink(kept.name, new TextEncoder().encode(kept.text), 'save it');
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'play a new game';
    again.addEventListener('click', () => location.reload());
    q7Layout.showNotice(['The game left unfinished cannot be taken up (' +
                         String(reason).split(RESUME_FOLDER + '/').join('') + '): ', save,
                         ' its recording, or ', again, '.'], true);
  }

  window.addEventListener('pagehide', keepGame);
  document.addEventListener('visibilitychange', () => { if (document.hidden) keepGame(); });

  // ---- Checking a proof ------------------------------------------------------------------------

  const PROOF_MOST_BYTES = 1 << 20;
  const checkBox = document.getElementById('check');
  const checkResult = document.getElementById('check-result');

  function checkProof(name, bytes) {
    if (!game) return name + ': the checker is still loading';
    if (bytes.length > PROOF_MOST_BYTES) return name + ': too large to be a proof file';
    const at = game._malloc(Math.max(1, bytes.length));
    game.HEAPU8.set(bytes, at);
    const nameBytes = new TextEncoder().encode(name + '\0');
    const nameAt = game._malloc(nameBytes.length);
    game.HEAPU8.set(nameBytes, nameAt);
    const line = game.UTF8ToString(game._q7_check_proof(at, bytes.length, nameAt));
    game._free(nameAt);
    game._free(at);
    return line;
  }

  function showChecks(lines) {
    checkResult.textContent = lines.join('\n');
  }

  async function checkFiles(files) {
    const lines = [];
    for (const file of files) {
      if (file.size > PROOF_MOST_BYTES) { lines.push(file.name + ': too large to be a proof file'); continue; }
      lines.push(checkProof(file.name, new Uint8Array(await file.arrayBuffer())));
    }
    showChecks(lines);
  }

  document.getElementById('check-file').addEventListener('change', (event) => {
    checkFiles([...event.target.files]);
    event.target.value = '';
  });
  checkBox.addEventListener('dragover', (event) => { event.preventDefault(); checkBox.classList.add('over'); });
  checkBox.addEventListener('dragleave', () => checkBox.classList.remove('over'));
  checkBox.addEventListener('drop', (event) => {
    event.preventDefault();
    checkBox.classList.remove('over');
    checkFiles([...event.dataTransfer.files]);
  });
  // A file dropped beside the box is not opened in place of the game.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());

  return {
    useGame: (module) => { game = module; },
    list: listProofs,
    offer: offerFile,
    recordingBegins,
    recordingFails,
    recordingName,
    hasRecording: () => Boolean(recordingPath),
    saveRecording,
    recordingText: () => {
      const bytes = recordingBytes();
      return bytes ? new TextDecoder().decode(bytes) : null;
    },
    checkProof,
    keyTaken,
    forgetGame,
    keptGame,
    resumeArguments,
    resumeRefused,
  };
})();
