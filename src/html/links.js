// Which link URLs the page follows: http and https, and relative paths, which
// resolve beside the page. Every other scheme (javascript:, data:, file: ...)
// is refused, and so is a path from the top (/etc/passwd, /.//host, \\host):
// on a page opened from file:// it would leave the drawing's folders. A link
// to a drawing converted with this one leads to its page instead.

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

// The link the page follows for a drawing's link: the page the converter
// found for it (facts.links: link to page), else the link as given. Only the
// table's own entries count, so that no link reads a name every object has.
export function linkOnPage(link, links) {
  if (links === null || typeof links !== 'object' || typeof link !== 'string') return link;
  return Object.hasOwn(links, link) && typeof links[link] === 'string' ? links[link] : link;
}
