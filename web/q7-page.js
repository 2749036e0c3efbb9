// The page around the game: it runs the C++ game (q7.js, q7.wasm) and gives it what the old
// machine gave it: a screen (the canvas), a keyboard (this page's keys) and a beeper (the audio
// output), plus the browser's own ways to keep and hand over the files the game writes.
'use strict';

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

// ---- The screen ------------------------------------------------------------------------------

const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const context2d = canvas.getContext('2d', { alpha: false });
let image = null;
let firstFrameMs = null;

function showImage(pixels, width, height, palette) {
  if (!image || image.width !== width || image.height !== height) {
    canvas.width = width;
    canvas.height = height;
    image = context2d.createImageData(width, height);
    layout();
  }
  const colours = new Uint32Array(palette.length / 3);
  for (let i = 0; i < colours.length; i++) {
    // ImageData is RGBA in memory: little-endian words hold it as ABGR.
    colours[i] = (0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                  palette[3 * i]) >>> 0;
  }
  const words = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; i++) words[i] = colours[pixels[i] & 7];
  context2d.putImageData(image, 0, 0);
  if (firstFrameMs === null) firstFrameMs = performance.now();
}

// The largest whole number of device pixels per screen pixel that fits, letterboxed; a window
// too small even for one gets the screen shrunk to fit.
function layout() {
  const ratio = window.devicePixelRatio || 1;
  const across = stage.clientWidth * ratio / canvas.width;
  const down = stage.clientHeight * ratio / canvas.height;
  let scale = Math.floor(Math.min(across, down));
  if (scale < 1) scale = Math.min(across, down);
  canvas.style.width = (canvas.width * scale / ratio) + 'px';
  canvas.style.height = (canvas.height * scale / ratio) + 'px';
}
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', () => { layout(); keysField.focus(); });

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
}
document.getElementById('full').addEventListener('click', fullScreen);
stage.addEventListener('dblclick', fullScreen);

// ---- The keys --------------------------------------------------------------------------------

// Keys the PC has that are not text; the browser's own use of them (help, back, scrolling,
// search) is kept from it while the game has the keys.
const NAMED_KEYS = new Set([
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
  'Home', 'End', 'Insert', 'Delete', 'PageUp', 'PageDown',
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'Backspace', 'Enter', 'NumpadEnter', 'Escape', 'Tab',
]);

const keysField = document.getElementById('keys');
const keyQueue = [];
let wake = null; // resolves the game's sleep early when a key comes
let ended = false;

function pushKey(key) {
  if (ended) return;
  keyQueue.push(key);
  if (wake) wake();
}

function takeKey() {
  return keyQueue.length ? keyQueue.shift() : null;
}

keysField.addEventListener('keydown', (event) => {
  startSound();
  if (event.isComposing || event.keyCode === 229) return; // the input method has it
  if (ended) {
    if (event.code === 'Enter' || event.code === 'Space') location.reload();
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey) return; // the browser's and the system's
  if (NAMED_KEYS.has(event.code)) {
    event.preventDefault();
    pushKey({ named: true, text: event.code, shift: event.shiftKey });
  } else if ([...event.key].length === 1) {
    event.preventDefault();
    pushKey({ named: false, text: event.key, shift: false });
  }
});

// What an input method composed (a Japanese name) comes as one text.
keysField.addEventListener('compositionend', (event) => {
  if (event.data) pushKey({ named: false, text: event.data, shift: false });
  keysField.value = '';
});

// Text that came without a key event the page could read (some on-screen keyboards).
keysField.addEventListener('input', (event) => {
  if (event.isComposing) return;
  if (event.inputType === 'insertText' && event.data) {
    pushKey({ named: false, text: event.data, shift: false });
  }
  if (event.inputType !== 'insertCompositionText') keysField.value = '';
});

stage.addEventListener('pointerdown', (event) => {
  startSound();
  event.preventDefault();
  keysField.focus();
});
window.addEventListener('load', () => keysField.focus());

// ---- Time ------------------------------------------------------------------------------------

// A turn of the browser without the 4 ms a chain of timers is held to.
const turnChannel = new MessageChannel();
const turnWaiters = [];
turnChannel.port1.onmessage = () => { const next = turnWaiters.shift(); if (next) next(); };
function nextTurn() {
  return new Promise((resolve) => { turnWaiters.push(resolve); turnChannel.port2.postMessage(0); });
}

// The game's sleep: a timer for waits long enough for one, a bare turn otherwise; a key ends it
// early. The game looks at the clock itself and sleeps again until its deadline.
function sleep(ms) {
  if (keyQueue.length) return nextTurn();
  if (ms < 5) return nextTurn();
  return new Promise((resolve) => {
    const done = () => { clearTimeout(timer); wake = null; resolve(); };
    const timer = setTimeout(done, ms - 1);
    wake = done;
  });
}

// ---- The sound -------------------------------------------------------------------------------

// Samples for the output, each chunk stamped with its first output frame; played frame for
// frame at the output's own clock, silence where nothing came in time, what came too late
// dropped. The same code plays in the audio worklet and, where there is none, in a script
// processor.
class SampleQueue {
  constructor() { this.chunks = []; this.offset = 0; }
  add(first, samples) { this.chunks.push({ first, samples }); }
  // Fills `out` with the frames from `frame` on.
  fill(out, frame) {
    let i = 0;
    while (i < out.length) {
      const at = frame + i;
      const chunk = this.chunks[0];
      if (!chunk) break;
      const end = chunk.first + chunk.samples.length;
      if (end <= at) { this.chunks.shift(); continue; }
      if (chunk.first > at) {
        const gap = Math.min(out.length - i, chunk.first - at);
        out.fill(0, i, i + gap);
        i += gap;
        continue;
      }
      const from = at - chunk.first;
      const n = Math.min(out.length - i, end - at);
      out.set(chunk.samples.subarray(from, from + n), i);
      i += n;
    }
    out.fill(0, i);
  }
}

const PLAYER_SOURCE = SampleQueue.toString() + `
class Q7Player extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.queue = new SampleQueue();
    for (const c of (options.processorOptions && options.processorOptions.chunks) || [])
      this.queue.add(c.first, c.samples);
    this.port.onmessage = (e) => this.queue.add(e.data.first, e.data.samples);
  }
  process(inputs, outputs) {
    this.queue.fill(outputs[0][0], currentFrame);
    return true;
  }
}
registerProcessor('q7-player', Q7Player);
`;
let playerModule = null;
function playerModuleUrl() {
  if (!playerModule) {
    playerModule = URL.createObjectURL(new Blob([PLAYER_SOURCE], { type: 'text/javascript' }));
  }
  return playerModule;
}

const SOUND_RATE = 48000;
const sound = { context: null, rate: 0, post: null, frame: 0, atMs: 0, pushed: 0, loud: 0 };
const soundLine = document.getElementById('sound');

// Browsers let a page sound only from a key or a click: the output opens at the first.
function startSound() {
  if (sound.context || ended) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) { soundLine.textContent = 'No sound in this browser.'; return; }
  let context;
  try {
    context = new Context({ sampleRate: SOUND_RATE, latencyHint: 'interactive' });
  } catch (error) {
    context = new Context();
  }
  sound.context = context;
  const ready = (post) => {
    sound.post = post;
    sound.rate = context.sampleRate;
    soundLine.textContent = 'Sound on.';
  };
  if (context.audioWorklet && window.isSecureContext) {
    context.audioWorklet.addModule(playerModuleUrl()).then(() => {
      const node = new AudioWorkletNode(context, 'q7-player', { outputChannelCount: [1] });
      node.connect(context.destination);
      ready((first, samples) => node.port.postMessage({ first, samples }, [samples.buffer]));
    }).catch(() => startScriptProcessor(context, ready));
  } else {
    startScriptProcessor(context, ready);
  }
  if (context.state === 'suspended') context.resume();
}

function startScriptProcessor(context, ready) {
  const queue = new SampleQueue();
  const node = context.createScriptProcessor(1024, 0, 1);
  node.onaudioprocess = (event) => {
    queue.fill(event.outputBuffer.getChannelData(0),
               Math.round(event.playbackTime * context.sampleRate));
  };
  node.connect(context.destination);
  ready((first, samples) => queue.add(first, samples));
}

function audioRate() {
  return sound.post && sound.context.state === 'running' ? sound.rate : 0;
}

// The output's frame now. Its clock moves in blocks; between them the page's clock carries
// the estimate on, held within the block the output reports.
function audioFrameNow() {
  const now = performance.now();
  const block = sound.context.currentTime * sound.rate;
  let frame = sound.frame + (now - sound.atMs) * sound.rate / 1000;
  if (!(frame >= block)) frame = block;
  else if (frame > block + 128) frame = block + 128;
  sound.frame = frame;
  sound.atMs = now;
  return { frame, atMs: now };
}

function audioPush(samples, first) {
  if (!sound.post) return;
  sound.pushed += samples.length;
  if (samples.some((v) => Math.abs(v) > 0.01)) sound.loud += samples.length;
  sound.post(Math.round(first), samples);
}

// The output for a whole tune rendered offline, through the same player: what the page plays.
async function renderOffline(samples, rate) {
  const context = new OfflineAudioContext(1, samples.length, rate);
  await context.audioWorklet.addModule(playerModuleUrl());
  const chunks = [];
  for (let first = 0; first < samples.length; first += 512) {
    chunks.push({ first, samples: samples.slice(first, first + 512) });
  }
  const node = new AudioWorkletNode(context, 'q7-player',
                                    { outputChannelCount: [1], processorOptions: { chunks } });
  node.connect(context.destination);
  const rendered = await context.startRendering();
  return rendered.getChannelData(0);
}

// ---- Files the game writes -------------------------------------------------------------------

const STORE_KEY = 'q7.proofs';
const STORE_MOST = 100;
const proofList = document.getElementById('proofs');
const notice = document.getElementById('notice');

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
  for (const proof of list.slice().reverse()) {
    const item = document.createElement('li');
    const bytes = base64ToBytes(proof.bytes);
    item.append(downloadLink(proof.name, bytes, proof.name), ' ' + proof.when.replace('T', ' ').slice(0, 19) + ' ');
    const check = document.createElement('button');
    check.type = 'button';
    check.textContent = 'check';
    check.addEventListener('click', () => showChecks([checkProof(proof.name, bytes)]));
    item.append(check);
    proofList.append(item);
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
  notice.replaceChildren('The game wrote ' + name + ': ', downloadLink(name, bytes, 'download it'),
                         ' (kept in this browser under Proof files).');
  notice.hidden = false;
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
}

function recordingFails(reason) {
  recordingNote.textContent = 'No recording: ' + reason + '.';
}

saveButton.addEventListener('click', saveRecording);

// ---- Checking a proof ------------------------------------------------------------------------

const PROOF_MOST_BYTES = 1 << 20;
const checkBox = document.getElementById('check');
const checkResult = document.getElementById('check-result');
let game = null;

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

// ---- The game --------------------------------------------------------------------------------

function programEnded(status) {
  ended = true;
  notice.replaceChildren('The game has ended. Press Enter or ');
  const again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'play again';
  again.addEventListener('click', () => location.reload());
  notice.append(again);
  if (recordingPath) {
    const save = document.createElement('button');
    save.type = 'button';
    save.textContent = 'save the recording';
    save.addEventListener('click', saveRecording);
    notice.append(', or ', save);
  }
  notice.append('.');
  notice.hidden = false;
  window.q7.status = status;
}

const page = { sleep, takeKey, showImage, audioRate, audioFrameNow, audioPush, offerFile,
               recordingBegins, recordingFails, programEnded };

// What the page shows of itself, for the tests and the curious.
window.q7 = {
  arguments: gameArguments(location.search),
  status: null,
  firstFrameMs: () => firstFrameMs,
  checkProof: (name, bytes) => checkProof(name, bytes),
  screenText: () => (game ? game.UTF8ToString(game._q7_screen_text()) : ''),
  audioPushed: () => ({ pushed: sound.pushed, loud: sound.loud, rate: sound.rate }),
  recordingName,
  soundStats: () => (game ? game.UTF8ToString(game._q7_sound_stats()) : ''),
  // The canvas's own dots (not the scaled picture on the screen), as base64 RGBA.
  canvasDots() {
    const data = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  },
  // Puts a file into the game's folder, as the game writes one.
  writeGameFile(name, bytes) { game.FS.writeFile('/q7/' + name, new Uint8Array(bytes)); },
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
  renderOffline,
};

listProofs();
layout();
createQ7({ page }).then((module) => {
  game = module;
  module.callMain(window.q7.arguments);
});
