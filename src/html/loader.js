// The page's only script of its own: the viewer is carried deflated (base64)
// and inflated here by the browser, then run as an inline script whose hash
// the page's policy names, so that nothing but that very script can run.
(() => {
  const fail = (text) => {
    const status = document.getElementById('status');
    status.textContent = text;
    status.hidden = false;
    document.body.dataset.ready = 'failed';
  };
  if (typeof DecompressionStream !== 'function') {
    fail('This browser cannot show the page: it lacks DecompressionStream. Open it in a current Chromium, Firefox or Safari.');
    return;
  }
  const text = atob(document.getElementById('viewer-code').textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) packed[i] = text.charCodeAt(i);
  new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).text().then((code) => {
    const script = document.createElement('script');
    script.textContent = code;
    document.body.append(script);
  }, (error) => fail(`The viewer could not be unpacked: ${error}`));
})();
