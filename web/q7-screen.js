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

  function paletteWords(palette) {
    const words = new Uint32Array(palette.length / 3);
    for (let i = 0; i < words.length; i++) {
      words[i] = (0xff000000 | (palette[3 * i + 2] << 16) | (palette[3 * i + 1] << 8) |
                  palette[3 * i]) >>> 0;
    }
    return words;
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
    for (let y = 0; y < rows; y++) {
      const from = y * width + left;
      const to = (top + y) * width + left;
      for (let x = 0; x < columns; x++) imageWords[to + x] = colours[pixels[from + x] & 7];
    }
    context2d.putImageData(image, 0, 0, left, top, columns, rows);
    drawnRects++;
    drawnDots += columns * rows;
    if (firstFrameMs === null) firstFrameMs = performance.now();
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
    firstFrameMs: () => firstFrameMs,
    drawn: () => ({ rects: drawnRects, dots: drawnDots }),
  };
})();
