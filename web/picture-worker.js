// Draws the game's pictures on the page's canvas, handed to this worker:
// each picture goes to the screen from here, without a frame of the page
// (its style, layout and compositing), and its buffer goes back to the
// page for the next one. Asked to, it sends back the pixels on the canvas.
let context = null;
let width = 0;
let height = 0;

onmessage = (event) => {
  const data = event.data;
  if (data instanceof ArrayBuffer) {
    context.putImageData(new ImageData(new Uint8ClampedArray(data), width, height), 0, 0);
    postMessage({back: data}, [data]);
  } else if (data.canvas) {
    context = data.canvas.getContext("2d");
    width = data.canvas.width;
    height = data.canvas.height;
  } else if (data.read) {
    const pixels = context.getImageData(0, 0, width, height).data;
    postMessage({pixels}, [pixels.buffer]);
  }
};
