// The panels: what the scene shows, counted in words, and the layer list by
// group, with a colour swatch for a layer named by a "#vr" colour code and
// the group's name beside a layer whose name another group's layer also has.
// Every name is set as text, never as markup; two layers of one name in one
// group are told apart by their numbers.

// "1 light", "2,215 labels", "no lines".
export function counted(count, one, many) {
  if (!count) return `no ${many}`;
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

export function showCounts(facts) {
  const shown = facts.shown ?? {};
  const rows = [
    ['faces', 'wall or face', 'walls and faces'], ['solids', 'solid', 'solids'],
    ['lines', 'line', 'lines'], ['labels', 'label', 'labels'], ['lights', 'light', 'lights'],
  ];
  for (const [key, one, many] of rows)
    document.getElementById(`count-${key}`).textContent = counted(Number(shown[key] ?? 0), one, many);
}

// The colour of a "#vr" code: up to five hexadecimal digits after "#vr", each
// after any blanks; red, green and blue are the first three, of 15. Null for
// any other name.
export function colourCode(name) {
  if (!/^#vr/i.test(name)) return null;
  const digits = [];
  for (let i = 3; digits.length < 3;) {
    while (name[i] === ' ') i += 1;
    if (!/^[0-9a-f]$/i.test(name[i] ?? '')) break;
    digits.push(parseInt(name[i], 16));
    i += 1;
  }
  while (digits.length < 3) digits.push(0);
  return digits.map((d) => Math.round(d / 15 * 255));
}

function row(text, checked, onChange) {
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.checked = checked;
  box.addEventListener('change', () => onChange(box.checked));
  const name = document.createElement('span');
  name.lang = 'ja';
  name.textContent = text;
  label.append(box);
  const rgb = colourCode(text);
  if (rgb) {
    const swatch = document.createElement('i');
    swatch.className = 'swatch';
    swatch.style.background = `rgb(${rgb.join(',')})`;
    swatch.title = `colour ${rgb.join(', ')}`;
    label.append(swatch);
  }
  label.append(name);
  return label;
}

// The list; hidden says which rows start unticked; onChange(key, shown) is
// told of every tick, with key "g" for group g and "g.l" for its layer l.
export function showLayerList(groups, hidden, onChange) {
  const list = document.getElementById('layer-list');
  const seen = new Map();
  const count = (map, key) => map.set(key, (map.get(key) ?? 0) + 1);
  for (const group of groups) for (const layer of group.layers) count(seen, layer.name);
  groups.forEach((group, g) => {
    const item = document.createElement('li');
    item.className = 'group';
    item.append(row(group.name, !hidden.has(`${g}`), (on) => onChange(`${g}`, on)));
    const inner = document.createElement('ul');
    const here = new Map();
    for (const layer of group.layers) count(here, layer.name);
    group.layers.forEach((layer, l) => {
      const entry = document.createElement('li');
      const label = row(layer.name, !hidden.has(`${g}.${l}`), (on) => onChange(`${g}.${l}`, on));
      if (seen.get(layer.name) > 1) {
        const where = document.createElement('small');
        where.lang = 'ja';
        const number = here.get(layer.name) > 1 && Number.isInteger(layer.number)
          ? `, layer ${layer.number.toString(16).toUpperCase()}` : '';
        where.textContent = ` (${group.name}${number})`;
        label.append(where);
      }
      if (layer.link !== undefined) {
        label.title = `link: ${layer.link}`;
        label.append(document.createTextNode(' (link)'));
      }
      entry.append(label);
      inner.append(entry);
    });
    item.append(inner);
    list.append(item);
  });
}

// The page's choices in its URL fragment: "#hide=0,1.2&storey=up1&labels=off".
export function readFragment(hash) {
  const words = new URLSearchParams(hash.replace(/^#/, ''));
  return {
    hidden: new Set((words.get('hide') ?? '').split(',').filter((k) => /^\d+(\.\d+)?$/.test(k))),
    storey: words.get('storey') ?? '',
    labels: words.get('labels') !== 'off',
  };
}

export function writeFragment({ hidden, storey, labels }) {
  const words = [];
  if (hidden.size > 0) words.push(`hide=${[...hidden].sort().join(',')}`);
  if (storey) words.push(`storey=${storey}`);
  if (!labels) words.push('labels=off');
  const hash = words.length > 0 ? `#${words.join('&')}` : '';
  // Replaced, not pushed: no new page, no request, and Back leaves the page as before.
  history.replaceState(null, '', `${location.pathname}${location.search}${hash}`);
}
