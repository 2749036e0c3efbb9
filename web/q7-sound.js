// The beeper through the page's audio output. The host renders the samples a little ahead and
// hands them over stamped with their first output frame; the player here plays them frame for
// frame at the output's own clock. While the beeper is silent the host sends nothing, and after
// a while of that the output rests (its context suspended), to wake at the next tone.
'use strict';

const q7Sound = (() => {
  // Samples for the output, each run stamped with its first output frame, played from that very
  // frame by the output itself (a buffer source): no script runs on the audio thread, so the
  // output costs no more than a running context does. Where nothing came the output is silent;
  // a run that came late loses what is already past, so that what follows keeps its place.
  function playRun(context, first, samples) {
    const rate = context.sampleRate;
    const now = Math.ceil(context.currentTime * rate);
    const late = Math.max(0, now - first);
    if (late >= samples.length) return;
    const buffer = context.createBuffer(1, samples.length, rate);
    buffer.copyToChannel(samples, 0);
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(context.destination);
    node.start((first + late) / rate, late / rate);
  }

  const SOUND_RATE = 48000;
  // Silent this long, the output rests.
  const SOUND_REST_MS = 1000;
  const sound = { context: null, rate: 0, post: null, frame: 0, atMs: 0, pushed: 0, posts: 0,
                  loud: 0, resting: false, restTimer: null, lastSoundMs: 0, held: false,
                  heldTimer: null };
  const soundLine = document.getElementById('sound');

  // The line says what the output really does, and changes with it.
  function tellSound() {
    const context = sound.context;
    let text;
    if (!context) text = 'Sound starts at your first key or click.';
    else if (context.state === 'running' || (sound.resting && context.state === 'suspended')) {
      text = sound.post ? 'Sound on.' : 'Sound is starting…';
    } else if (context.state === 'closed') text = 'Sound off: the browser closed the output.';
    else if (sound.held) {
      text = 'No sound: the browser holds the output (is there a sound device?).';
    } else text = 'Sound is starting…';
    if (soundLine.textContent !== text) soundLine.textContent = text;
  }

  // Browsers let a page sound only from a key or a click: the output opens at the first.
  function startSound() {
    if (q7Keys.ended()) return;
    if (sound.context) {
      // A key or a click is the gesture a held output may be waiting for.
      if (sound.context.state === 'suspended' && !sound.resting) sound.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { soundLine.textContent = 'No sound in this browser.'; return; }
    let context;
    try {
      context = new Context({ sampleRate: SOUND_RATE, latencyHint: 'interactive' });
    } catch (error) {
      context = new Context();
    }
    sound.context = context;
    context.addEventListener('statechange', () => {
      if (context.state === 'running') { sound.held = false; clearTimeout(sound.heldTimer); }
      tellSound();
    });
    sound.post = (first, samples) => playRun(context, first, samples);
    sound.rate = context.sampleRate;
    if (context.state === 'suspended') context.resume();
    // An output still not running after a while is held by the browser, not starting.
    sound.heldTimer = setTimeout(() => {
      if (context.state !== 'running' && !sound.resting) { sound.held = true; tellSound(); }
    }, 2000);
    tellSound();
  }

  function audioRate() {
    return sound.post && sound.context.state === 'running' ? sound.rate : 0;
  }

  // The output's frame now. Its clock moves in blocks; between them the page's clock carries
  // the estimate on, held within the block the output reports. A resting output's clock stands.
  function audioFrameNow() {
    const now = performance.now();
    const block = sound.context.currentTime * sound.rate;
    let frame = sound.frame + (now - sound.atMs) * sound.rate / 1000;
    if (sound.context.state !== 'running') frame = Math.max(block, sound.frame);
    else if (!(frame >= block)) frame = block;
    else if (frame > block + 128) frame = block + 128;
    sound.frame = frame;
    sound.atMs = now;
    return { frame, atMs: now };
  }

  // One timer for the rest, moved on by the time of the last sound rather than set anew at
  // every chunk and tone.
  function restSoon() {
    sound.lastSoundMs = performance.now();
    if (sound.restTimer) return;
    const check = () => {
      const quiet = performance.now() - sound.lastSoundMs;
      if (quiet < SOUND_REST_MS) {
        sound.restTimer = setTimeout(check, SOUND_REST_MS - quiet);
        return;
      }
      sound.restTimer = null;
      if (!sound.context || sound.context.state !== 'running') return;
      sound.resting = true;
      sound.context.suspend();
    };
    sound.restTimer = setTimeout(check, SOUND_REST_MS);
  }

  // The beeper sounds: a resting output wakes (the host places the note after the wake).
  function audioWake() {
    if (!sound.context) return;
    restSoon();
    if (sound.resting) {
      sound.resting = false;
      sound.context.resume();
    }
  }

  function audioPush(samples, first) {
    if (!sound.post) return;
    audioWake();
    sound.pushed += samples.length;
    sound.posts++;
    if (samples.some((v) => Math.abs(v) > 0.01)) sound.loud += samples.length;
    sound.post(Math.round(first), samples);
  }

  // The output for a whole tune rendered offline, through the same player: what the page plays.
  async function renderOffline(samples, rate) {
    const context = new OfflineAudioContext(1, samples.length, rate);
    for (let first = 0; first < samples.length; first += 512) {
      playRun(context, first, samples.slice(first, first + 512));
    }
    const rendered = await context.startRendering();
    return rendered.getChannelData(0);
  }

  return {
    start: startSound,
    rate: audioRate,
    frameNow: audioFrameNow,
    push: audioPush,
    wake: audioWake,
    renderOffline,
    // What the output has been given, for the tests and the benchmark.
    stats: () => ({ pushed: sound.pushed, posts: sound.posts, loud: sound.loud, rate: sound.rate,
                    state: sound.context ? sound.context.state : null, resting: sound.resting }),
    // The output's own record, for tests that play the browser holding it.
    output: sound,
  };
})();
