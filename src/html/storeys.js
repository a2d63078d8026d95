// The storeys: the drawing's groups by their levels, lowest first, groups of
// one level making one storey. The picker shows all storeys, one storey, or
// the storeys up to one (those above lifted off); the walker's storey is the
// highest whose floor is not above its feet.
const Above = 0.5;  // metres over a storey's floor at which the walker still counts as on the one below

export function findStoreys(groups) {
  const byLevel = new Map();
  for (const group of groups) {
    const level = Number.isFinite(group.level) ? group.level : 0;
    if (!byLevel.has(level)) byLevel.set(level, []);
    byLevel.get(level).push(group);
  }
  return [...byLevel.keys()].sort((a, b) => a - b).map((level, i) => ({
    number: i + 1, level, groups: byLevel.get(level),
  }));
}

export function storeyName(storey) {
  const names = storey.groups.map((group) => group.name).join(', ');
  return `Storey ${storey.number} (${names}, ${storey.level.toFixed(2)} m)`;
}

// Which storeys a choice shows: { mode: 'all' | 'only' | 'up', number }.
export function storeyShown(choice, storey) {
  if (choice.mode === 'only') return storey.number === choice.number;
  if (choice.mode === 'up') return storey.number <= choice.number;
  return true;
}

// The storey at the height of the feet: the highest whose floor is below them.
export function storeyAt(storeys, feetY) {
  let found = storeys[0];
  for (const storey of storeys) if (storey.level <= feetY + Above) found = storey;
  return found;
}

// The choice as a word of the URL fragment, and back.
export function choiceWord(choice) {
  return choice.mode === 'all' ? '' : `${choice.mode}${choice.number}`;
}
export function choiceFromWord(word, storeys) {
  const match = /^(only|up)(\d+)$/.exec(word ?? '');
  if (!match || Number(match[2]) < 1 || Number(match[2]) > storeys.length) return { mode: 'all', number: 1 };
  return { mode: match[1], number: Number(match[2]) };
}

// The picker: a select with "All storeys" and, for each storey, "Only" and "Up to".
export function makeStoreyPicker(select, storeys, onChoose) {
  const add = (parent, value, text) => {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = text;
    parent.append(option);
  };
  add(select, 'all', 'All storeys');
  for (const storey of storeys) {
    const group = document.createElement('optgroup');
    group.label = storeyName(storey);
    add(group, `only${storey.number}`, `Only storey ${storey.number}`);
    add(group, `up${storey.number}`, `Up to storey ${storey.number}`);
    select.append(group);
  }
  select.addEventListener('change', () => onChoose(choiceFromWord(select.value, storeys)));
  return {
    show(choice) { select.value = choice.mode === 'all' ? 'all' : choiceWord(choice); },
  };
}
