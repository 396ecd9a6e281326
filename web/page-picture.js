// The game's pictures on the canvas. Where the browser can hand the canvas
// to a worker (an OffscreenCanvas with a 2D context), the worker draws each
// picture as it arrives and the page draws no frame of its own for it,
// which costs the processor less than a picture put on the canvas at the
// page's animation frame (docs/performance.md); elsewhere the page does
// that.
export function createPicture(canvas, page) {
  if (canvas.transferControlToOffscreen && typeof OffscreenCanvasRenderingContext2D === "function" &&
      typeof Worker === "function") {
    try {
      const worker = new Worker("picture-worker.js");
      const offscreen = canvas.transferControlToOffscreen();
      worker.postMessage({canvas: offscreen}, [offscreen]);
      return inWorker(worker, page);
    } catch (error) {
      // The canvas stays the page's.
    }
  }
  return onPage(canvas, page);
}

function drawn(page) {
  if (page.draws++ === 0) page.firstFrameAt = performance.now();
}

// The pictures travel in buffers that the worker gives back once drawn, so
// that no frame allocates one.
function inWorker(worker, page) {
  const spare = [];
  const reads = [];
  worker.onmessage = (event) => {
    if (event.data.back) spare.push(event.data.back);
    else if (event.data.pixels) reads.shift()(event.data.pixels);
  };
  page.pictureOutput = "worker";
  return {
    // A changed picture: a copy of it goes to the worker.
    show(bytes) {
      const buffer = spare.pop() || new ArrayBuffer(bytes.length);
      new Uint8Array(buffer).set(bytes);
      worker.postMessage(buffer, [buffer]);
      drawn(page);
    },
    pixels: () => new Promise((resolve) => {
      reads.push(resolve);
      worker.postMessage({read: true});
    }),
  };
}

function onPage(canvas, page) {
  const context = canvas.getContext("2d");
  const picture = context.createImageData(canvas.width, canvas.height);
  let asked = false;
  const draw = () => {
    asked = false;
    context.putImageData(picture, 0, 0);
    drawn(page);
  };
  page.pictureOutput = "page";
  return {
    // A changed picture: drawn at the next animation frame.
    show(bytes) {
      picture.data.set(bytes);
      if (asked) return;
      asked = true;
      requestAnimationFrame(draw);
    },
    pixels: () => Promise.resolve(context.getImageData(0, 0, canvas.width, canvas.height).data),
  };
}
