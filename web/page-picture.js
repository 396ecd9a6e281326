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

function inWorker(worker, page) {
  page.pictureOutput = "worker";
  return {
    // A changed picture: its copy goes to the worker.
    show(bytes) {
      const copy = bytes.slice();
      worker.postMessage(copy.buffer, [copy.buffer]);
      drawn(page);
    },
    pixels: () => new Promise((resolve) => {
      worker.addEventListener("message", (event) => resolve(event.data), {once: true});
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
