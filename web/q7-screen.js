// The PC's screen on the canvas: the game's host hands over the dots of the rectangle that
// changed, palette indexes, and only that rectangle is converted and drawn; while nothing
// changes nothing is drawn at all.
'use strict';

const q7Screen = (() => {
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let image = null;        // the whole screen as the canvas has it, RGBA
  let imageWords = null;   // the same bytes as little-endian words: ABGR
  let colours = null;      // palette index -> word
  let firstFrameMs = null;
  let drawnRects = 0;      // for the benchmark: how many rectangles went to the canvas
  let drawnDots = 0;

  // The high-contrast palette, off by default: the PC's blue (2.4:1 on black) and red (5.3:1)
  // made light enough to read at 8:1 and 7:1, the other colours as they are.
  const HIGH_CONTRAST = { 1: [0x80, 0xa0, 0xff], 4: [0xff, 0x5a, 0x5a] };
  let highContrast = false;
  let lastPalette = null;

  function paletteWords(palette) {
    const words = new Uint32Array(palette.length / 3);
    for (let i = 0; i < words.length; i++) {
      const [r, g, b] = (highContrast && HIGH_CONTRAST[i]) ||
                        [palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]];
      words[i] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
    }
    return words;
  }

  // Switched, the screen as it stands takes the other palette's colours at once.
  function setHighContrast(value) {
    if (value === highContrast) return;
    const before = colours;
    highContrast = value;
    if (!before || !lastPalette || !image) return;
    colours = paletteWords(lastPalette);
    const map = new Map();
    for (let i = 0; i < before.length; i++) map.set(before[i], colours[i]);
    for (let i = 0; i < imageWords.length; i++) {
      const to = map.get(imageWords[i]);
      if (to !== undefined) imageWords[i] = to;
    }
    context2d.putImageData(image, 0, 0);
  }

  // The High contrast switch in the bar, remembered as Speak is; storage that is forbidden or
  // holds anything else leaves it off.
  const contrastBox = document.getElementById('contrast');
  if (contrastBox) {
    let kept = false;
    try {
      kept = window.localStorage.getItem('q7.contrast') === 'on';
    } catch (error) {
      kept = false;
    }
    contrastBox.checked = kept;
    setHighContrast(kept);
    contrastBox.addEventListener('change', () => {
      setHighContrast(contrastBox.checked);
      try {
        window.localStorage.setItem('q7.contrast', contrastBox.checked ? 'on' : 'off');
      } catch (error) {
        // Not kept: as chosen until the page is left.
      }
      const keys = document.getElementById('keys');
      if (keys) keys.focus();
    });
  }

  // `pixels` holds rows `top`..`top + rows - 1` of a screen `width` dots wide; of them the
  // columns `left`..`left + columns - 1` changed.
  function showRect(pixels, width, height, left, top, columns, rows, palette) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context2d.createImageData(width, height);
      imageWords = new Uint32Array(image.data.buffer);
      q7Layout.layout();
    }
    if (!colours || colours.length !== palette.length / 3) colours = paletteWords(palette);
    lastPalette = palette;
    for (let y = 0; y < rows; y++) {
      const from = y * width + left;
      const to = (top + y) * width + left;
      for (let x = 0; x < columns; x++) imageWords[to + x] = colours[pixels[from + x] & 7];
    }
    context2d.putImageData(image, 0, 0, left, top, columns, rows);
    drawnRects++;
    drawnDots += columns * rows;
    if (firstFrameMs === null) {
      firstFrameMs = performance.now();
      loadingGone();
    }
  }

  // The sign that stands on the black stage until the first frame, or the news that there will
  // be none.
  function loadingGone() {
    const sign = document.getElementById('loading');
    if (sign) sign.remove();
  }

  // The canvas's own dots (not the scaled picture on the screen), as base64 RGBA.
  function canvasDots() {
    const data = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  return {
    canvas,
    showRect,
    canvasDots,
    loadingGone,
    firstFrameMs: () => firstFrameMs,
    drawn: () => ({ rects: drawnRects, dots: drawnDots }),
  };
})();
