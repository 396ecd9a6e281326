// Draws the game's pictures on the page's canvas, handed to this worker:
// each picture goes to the screen from here, without a frame of the page
// (its style, layout and compositing). Asked to, it sends back the pixels
// on the canvas.
let context = null;
let picture = null;

onmessage = (event) => {
  const data = event.data;
  if (data.canvas) {
    context = data.canvas.getContext("2d");
    picture = context.createImageData(data.canvas.width, data.canvas.height);
  } else if (data.read) {
    const pixels = context.getImageData(0, 0, picture.width, picture.height).data;
    postMessage(pixels, [pixels.buffer]);
  } else {
    picture.data.set(new Uint8ClampedArray(data));
    context.putImageData(picture, 0, 0);
  }
};
