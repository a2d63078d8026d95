// Which links the page follows: http, https and relative URLs, resolved
// beside the page; nothing else.
import assert from 'node:assert/strict';
import test from 'node:test';
import { followedLink, linkOnPage } from '../../src/html/links.js';

const page = 'file:///home/user/house/house.html';

test('links the page follows, and where they lead', () => {
  const cases = [
    ['https://example.org/plan', 'https://example.org/plan'],
    ['HTTP://example.org/', 'http://example.org/'],
    ['inside.wrl', 'file:///home/user/house/inside.wrl'],
    ['../rooms/kitchen.html#sink', 'file:///home/user/rooms/kitchen.html#sink'],
    ['%E7%8E%84%E9%96%A2.html', 'file:///home/user/house/%E7%8E%84%E9%96%A2.html'],
    ['玄関.html', 'file:///home/user/house/%E7%8E%84%E9%96%A2.html'],
  ];
  for (const [link, url] of cases) assert.equal(followedLink(link, page), url, link);
});

test('links the page refuses', () => {
  const cases = [
    'javascript:alert(1)', 'JavaScript:alert(1)', 'java\tscript:alert(1)', ' javascript:alert(1)',
    'data:text/html,<script>alert(1)</script>', 'file:///etc/passwd', 'vbscript:x', 'mailto:a@b.c',
    '//example.org/x', '\\\\server\\share', '/\\example.org', 'http://[broken', '', undefined,
    // A path from the top leaves the page's folders: on file:// it reads the disk or a share.
    '/etc/passwd', '/.//host/share', '/plans/a.html', '\\plans\\a.html',
  ];
  for (const link of cases) assert.equal(followedLink(link, page), null, String(link));
});

test('a link leads to the page the converter found for it, and is then followed as any link', () => {
  const links = { 'inside.wrl': 'inside.html', '../rooms/kitchen.txt': '../rooms/kitchen.html' };
  const cases = [
    ['inside.wrl', links, 'inside.html'],
    ['../rooms/kitchen.txt', links, '../rooms/kitchen.html'],
    ['garden.wrl', links, 'garden.wrl'],
    ['inside.wrl', undefined, 'inside.wrl'],
    // Names every object has are no entries of the table.
    ['constructor', links, 'constructor'],
    ['__proto__', links, '__proto__'],
    [undefined, links, undefined],
  ];
  for (const [link, table, shown] of cases) assert.equal(linkOnPage(link, table), shown, String(link));
  // The rule of followed links holds for the page's link too.
  assert.equal(followedLink(linkOnPage('inside.wrl', links), page), 'file:///home/user/house/inside.html');
  assert.equal(followedLink(linkOnPage('x.wrl', { 'x.wrl': '/etc/x.html' }), page), null);
});
