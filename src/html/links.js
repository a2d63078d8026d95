// Which link URLs the page follows: http and https, and relative paths, which
// resolve beside the page. Every other scheme (javascript:, data:, file: ...)
// is refused, and so is a path from the top (/etc/passwd, /.//host, \\host):
// on a page opened from file:// it would leave the drawing's folders.

const SchemeStart = /^[A-Za-z][A-Za-z0-9+.-]*:/;

// The absolute URL to open for link, seen from the page at base; null when it is not followed.
export function followedLink(link, base) {
  if (typeof link !== 'string' || link.length === 0) return null;
  // Browsers drop tabs and line breaks inside URLs and blanks at their ends,
  // so "java\tscript:" would still be a script: refuse such names outright.
  if (/[\u0000-\u001f\u007f]/.test(link) || link.trim() !== link) return null;
  let url;
  try {
    url = new URL(link, base);
  } catch {
    return null;
  }
  if (SchemeStart.test(link)) return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  if (/^[\\/]/.test(link)) return null;
  return url.href;
}
