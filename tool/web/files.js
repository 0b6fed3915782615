// Files in and out: the bytes of a picked, dropped or pasted file, and
// downloads.

// What a pane opens for `file`: {bytes, size, name}, with no bytes when the
// file could not be read or is larger than `largest` (then not read at
// all); the core says which.
export async function readPicture(file, largest) {
  const picture = { bytes: null, size: file.size, name: file.name || '' };
  if (largest !== undefined && file.size > largest) return picture;
  try {
    picture.bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    // unreadable: the pane takes empty bytes
  }
  return picture;
}

export function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
