// The page's one way to download a file: a button, pressed by mouse, touch or keyboard
// (Enter or Space, which every engine gives a button), makes the file's bytes, and a link
// made for that moment hands them to the browser under the file's name. A link that stays
// on the page would take its own keyboard path: Return on it follows its address, which
// before the bytes are made is the page itself (saved under the file's name).

/**
 * Hands `blob` to the browser as a download named `name`.
 * @param {string} name
 * @param {Blob} blob
 */
export function save_file(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // Some engines read the address after the click has returned.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/**
 * A button that downloads what `make` gives (a Blob, or a promise of one) as `name`;
 * `after` runs once the file is handed over.
 * @param {string} text
 * @param {string} name
 * @param {() => Blob | Promise<Blob>} make
 * @param {() => void} [after]
 */
export function download_button(text, name, make, after = () => {}) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'download';
  button.dataset.name = name;
  button.textContent = text;
  const press = () => {
    /** @param {Blob} blob */
    const hand_over = (blob) => {
      save_file(name, blob);
      after();
    };
    // Bytes at hand are handed over in the press itself, before the browser takes the
    // next key.
    const made = make();
    if (made instanceof Blob) hand_over(made); else made.then(hand_over);
  };
  button.addEventListener('click', press);
  return button;
}
