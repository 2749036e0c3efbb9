// Where the screen stands and how large: never less than one device pixel a dot (the stage
// scrolls instead), the largest whole number of them that fits on an ordinary screen, and on a
// dense one (two device pixels a CSS pixel and more) the whole width at a fractional scale when
// a whole one would leave much of it unused. The bar gives way to the screen: it folds behind
// a menu button on a narrow or short window, or wherever it would cost the screen a size, so
// zooming in makes the game larger or keeps it, never smaller.
'use strict';

const q7Layout = (() => {
  const stage = document.getElementById('stage');
  const canvas = q7Screen.canvas;
  const menuButton = document.getElementById('menu');
  const bar = document.getElementById('bar');

  // Below this many CSS pixels the bar is folded whatever the screen's scale.
  const NARROW_PX = 720;
  const SHORT_PX = 480;
  // A dense screen takes a fractional scale when it is this much larger than the whole one.
  const DENSE_RATIO = 2;
  const FRACTION_GAIN = 1.1;

  // Device pixels a dot for a stage of `width` x `height` CSS pixels.
  function screenScale(width, height, ratio, dotsWide, dotsHigh) {
    const fit = Math.min(width * ratio / dotsWide, height * ratio / dotsHigh);
    if (!(fit >= 1)) return 1;
    const whole = Math.floor(fit);
    if (ratio >= DENSE_RATIO && fit > whole * FRACTION_GAIN) return fit;
    return whole;
  }

  // The ways the page can stand, from the most shown to the least: bar whole, bar folded into
  // the strip above the screen, the menu button alone over the screen.
  const ARRANGEMENTS = [[], ['folded'], ['folded', 'overlay']];
  let layoutWanted = false;
  let placed = null; // the scale and the device pixel ratio of the last layout

  function arrange(classes) {
    for (const name of ['folded', 'overlay']) {
      document.body.classList.toggle(name, classes.includes(name));
    }
  }

  function layout() {
    layoutWanted = false;
    q7Keypad.followTouch();
    const ratio = window.devicePixelRatio || 1;
    const side = q7Keypad.shown() && window.innerWidth > window.innerHeight;
    document.body.classList.toggle('side', side);
    // Measured with the screen out of the way, so that no scroll bar it caused takes its room.
    canvas.style.width = canvas.style.height = '0';
    const place = () => {
      const width = stage.clientWidth, height = stage.clientHeight;
      const scale = screenScale(width, height, ratio, canvas.width, canvas.height);
      const fits = canvas.width * scale <= width * ratio + 0.5 &&
                   canvas.height * scale <= height * ratio + 0.5;
      return { scale, fits };
    };
    // The most the screen can have, with nothing but the keypad beside it; the first way of
    // standing that gives it as much is taken.
    arrange(ARRANGEMENTS[ARRANGEMENTS.length - 1]);
    const most = place();
    const narrow = window.innerWidth < NARROW_PX || window.innerHeight < SHORT_PX;
    let scale = most.scale;
    for (const classes of ARRANGEMENTS.slice(0, -1)) {
      if (narrow && !classes.length) continue;
      arrange(classes);
      const got = place();
      if (got.scale >= most.scale * 0.999 && (got.fits || !most.fits)) { scale = got.scale; break; }
      arrange(ARRANGEMENTS[ARRANGEMENTS.length - 1]);
    }
    if (!document.body.classList.contains('folded')) setMenuOpen(false);
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
    placed = { scale, ratio };
    suggestTurning(side, scale / ratio);
  }

  // A phone held upright gives the screen its width alone, small, with black above and below:
  // where on its side the screen would be much larger, the room under it says so.
  const turnHint = document.getElementById('turn-hint');
  const TURN_GAIN = 1.3;
  function suggestTurning(side, cssScale) {
    const upright = q7Keypad.shown() && !side && window.innerHeight > window.innerWidth;
    let wanted = false;
    if (upright) {
      // On its side the window is as high as it is wide now, less the keys beside the screen.
      const keypadWide = 3 * 64 + 16;
      const sideScale = Math.min((window.innerHeight - keypadWide) / canvas.width,
                                 window.innerWidth / canvas.height);
      const room = stage.clientHeight - canvas.height * cssScale;
      wanted = sideScale > cssScale * TURN_GAIN && room > 4 * 16;
    }
    turnHint.hidden = !wanted;
  }

  // Many changes come at once (a resize, a notice, the keypad): one layout for all of them.
  function relayout() {
    if (layoutWanted) return;
    layoutWanted = true;
    requestAnimationFrame(() => { if (layoutWanted) layout(); });
  }

  // What moves the page's layout, heard from the first layout on: layout() needs the keypad and
  // the keys (q7-keypad.js, q7-keys.js), and a resize can come between the page's scripts while
  // they load. The page calls this once they are all in.
  function watchLayout() {
    window.addEventListener('resize', layout);
    // A change of zoom moves the device pixel ratio, with or without a resize event.
    (function watchRatio() {
      if (!window.matchMedia) return;
      const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      const changed = () => {
        query.removeEventListener('change', changed);
        layout();
        watchRatio();
      };
      query.addEventListener('change', changed);
    })();
    // A touch screen that comes or goes.
    if (window.matchMedia) {
      window.matchMedia('(pointer: coarse)').addEventListener('change', layout);
    }
    document.addEventListener('fullscreenchange', () => { layout(); q7Keys.field.focus(); });
    layout();
  }

  // ---- The menu --------------------------------------------------------------------------------

  function setMenuOpen(open) {
    document.body.classList.toggle('menu-open', open);
    menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  menuButton.addEventListener('click', () => {
    const open = !document.body.classList.contains('menu-open');
    setMenuOpen(open);
    if (open) {
      const first = bar.querySelector('button, input, a');
      if (first) first.focus();
    }
  });
  // Escape in the open menu folds it again and gives the keys back to the game.
  bar.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && document.body.classList.contains('menu-open')) {
      event.preventDefault();
      setMenuOpen(false);
      q7Keys.field.focus();
    }
  });

  // ---- Notices ---------------------------------------------------------------------------------

  // A line under the screen, never over it: what the game wrote, how it ended. It goes by
  // itself after a while unless it holds what comes next, and by its close button at once.
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const NOTICE_MS = 15000;
  let noticeTimer = null;

  function showNotice(parts, stays) {
    noticeText.replaceChildren(...parts);
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = stays ? null : setTimeout(hideNotice, NOTICE_MS);
    relayout();
  }

  function hideNotice() {
    clearTimeout(noticeTimer);
    notice.hidden = true;
    relayout();
  }

  document.getElementById('notice-close').addEventListener('click', () => {
    hideNotice();
    q7Keys.field.focus();
  });

  // ---- Full screen -----------------------------------------------------------------------------

  function fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  document.getElementById('full').addEventListener('click', fullScreen);
  // A mouse's double click too; two taps on a touch screen are two keys (SPACE while the ball
  // runs), never full screen.
  let lastPointer = 'mouse';
  stage.addEventListener('pointerdown', (event) => { lastPointer = event.pointerType; }, true);
  stage.addEventListener('dblclick', (event) => {
    const touched = event.sourceCapabilities && event.sourceCapabilities.firesTouchEvents;
    if (lastPointer === 'mouse' && !touched) fullScreen();
  });

  return { stage, layout, relayout, watch: watchLayout, showNotice, hideNotice,
           placed: () => placed };
})();
