// Which links the page follows: http, https and relative URLs, resolved
// beside the page; nothing else.
import assert from 'node:assert/strict';
import test from 'node:test';
import { followedLink } from '../../src/html/links.js';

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
