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
    replayText(file.name, await file.text());
  }

  function replayText(name, text) {
    try {
      sessionStorage.setItem(REPLAY_STORE, JSON.stringify({ name, text,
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

  // ---- Links that carry a recording ------------------------------------------------------------

  // The address's fragment (never sent to a server) holds the recording: the format's tag, then
  // the recording compressed by deflate (raw, as zlib's) in base64url. A link carries a
  // fragment of LINK_MOST characters at most, which every browser and most messengers take
  // whole; a longer game is offered as a file.
  const LINK_TAG = '#q7r1.';
  const LINK_MOST = 32000;

  async function squeeze(bytes, kind, stream) {
    const piped = new Blob([bytes]).stream().pipeThrough(new stream(kind));
    return new Uint8Array(await new Response(piped).arrayBuffer());
  }

  function toBase64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    const raw = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The address that plays `text`, or null when it would be longer than a link carries.
  async function linkFor(text) {
    const packed = await squeeze(new TextEncoder().encode(text), 'deflate-raw', CompressionStream);
    const fragment = LINK_TAG + toBase64url(packed);
    if (fragment.length > LINK_MOST) return null;
    return location.origin + location.pathname + fragment;
  }

  async function share() {
    const text = q7Files.recordingText();
    if (!text) return;
    const link = await linkFor(text);
    if (!link) {
      const save = document.createElement('button');
      save.type = 'button';
      save.textContent = 'save the recording';
      save.addEventListener('click', q7Files.saveRecording);
      q7Layout.showNotice(['This game is longer than a link carries: ', save,
                           ' and hand over the file instead.'], false);
      return;
    }
    const field = document.createElement('input');
    field.readOnly = true;
    field.value = link;
    field.setAttribute('aria-label', 'The link to this game');
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (error) { /* shown to copy by hand */ }
    q7Layout.showNotice([copied ? 'A link to this game so far, copied: ' : 'A link to this game so far: ',
                         field], true);
    field.select();
    window.q7.sharedLink = link;
  }

  document.getElementById('share').addEventListener('click', share);

  // Opened from a link: its recording is played as a replay (the page starts afresh for it,
  // also for a link pasted into the address of a page already open).
  const linked = location.hash.startsWith(LINK_TAG);
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith(LINK_TAG)) location.reload();
  });
  async function openLink() {
    try {
      const packed = fromBase64url(location.hash.slice(LINK_TAG.length));
      const bytes = await squeeze(packed, 'deflate-raw', DecompressionStream);
      if (bytes.length > REPLAY_MOST_BYTES) throw new Error('too large');
      const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      history.replaceState(null, '', location.pathname + location.search);
      replayText('the linked game', text);
    } catch (error) {
      history.replaceState(null, '', location.pathname + location.search);
      q7Layout.showNotice(['This link holds no game that can be played (' + error.message +
                           ').'], true);
    }
  }

  return { linked: () => linked, openLink, linkFor, playing: () => Boolean(replaying), argumentsFor: replayArguments, ended: replayEnded };
})();
