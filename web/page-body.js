// Reading a response of the network, for the replays and the scores server.

// A response's body, piece by piece as it arrives; told tells how many
// bytes have arrived (and may throw to stop there).
export async function readBody(response, told) {
  if (!response.body) {
    const bytes = await response.arrayBuffer();
    told(bytes.byteLength);
    return bytes;
  }
  const reader = response.body.getReader();
  const pieces = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    told(size);
    pieces.push(value);
  }
  return new Blob(pieces).arrayBuffer();
}
