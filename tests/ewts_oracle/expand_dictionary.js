#!/usr/bin/env node
// Expands a Hunspell dictionary with its affix rules into every word form it
// accepts, one per line, sorted and without repeats.
//
//   node expand_dictionary.js DICTIONARY.dic AFFIXES.aff > words.txt
//
// Handles what Debian's Tibetan dictionary (hunspell-bo) uses: suffix classes
// (SFX) with continuation classes, so that a suffix may take a second suffix
// (two levels, as Hunspell allows), the NEEDAFFIX flag on stems and on
// affixes, and conditions. Anything else that would change the word forms
// (prefixes, compounding, long or numeric flags) stops it with an error
// rather than giving a wrong list.
'use strict';
const fs = require('fs');

function fail(message) {
  process.stderr.write(`expand_dictionary: ${message}\n`);
  process.exit(1);
}

function readAffixes(path) {
  const suffixes = new Map();  // flag -> [{strip, add, continuation, condition}]
  let needAffix = null;
  const lines = fs.readFileSync(path, 'utf8').split('\n');
  for (let i = 0; i < lines.length; ++i) {
    const fields = lines[i].replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
    if (fields.length === 0) continue;
    const [directive] = fields;
    if (directive === 'NEEDAFFIX') {
      needAffix = fields[1];
    } else if (directive === 'SFX') {
      const flag = fields[1];
      if (!suffixes.has(flag)) {
        suffixes.set(flag, []);  // the class header: SFX flag cross-product count
        continue;
      }
      const [strip, addition, condition = '.'] = fields.slice(2, 5);
      const [add, continuation = ''] = addition.split('/');
      suffixes.get(flag).push({
        strip: strip === '0' ? '' : strip,
        add: add === '0' ? '' : add,
        continuation: [...continuation],
        condition: new RegExp(`(${condition})$`, 'u'),
      });
    } else if (['PFX', 'COMPOUNDFLAG', 'COMPOUNDRULE', 'COMPOUNDMIN', 'FLAG', 'CIRCUMFIX',
                'ONLYINCOMPOUND', 'FORBIDDENWORD', 'AF'].includes(directive)) {
      fail(`${path}:${i + 1}: ${directive} is not handled`);
    }
  }
  return {suffixes, needAffix};
}

function readStems(path) {
  const lines = fs.readFileSync(path, 'utf8').split('\n');
  const stems = [];
  for (const line of lines.slice(1)) {  // the first line is the count
    const entry = line.trim();
    if (entry === '') continue;
    const slash = entry.indexOf('/');
    stems.push(slash < 0 ? {word: entry, flags: []}
                         : {word: entry.slice(0, slash), flags: [...entry.slice(slash + 1)]});
  }
  return stems;
}

function applySuffix(word, rule) {
  if (!rule.condition.test(word) || !word.endsWith(rule.strip)) return null;
  return word.slice(0, word.length - rule.strip.length) + rule.add;
}

function expand({suffixes, needAffix}, stems) {
  const words = new Set();
  for (const {word, flags} of stems) {
    if (!flags.includes(needAffix)) words.add(word);
    for (const flag of flags) {
      for (const first of suffixes.get(flag) || []) {
        const once = applySuffix(word, first);
        if (once === null) continue;
        if (!first.continuation.includes(needAffix)) words.add(once);
        for (const second of first.continuation) {
          for (const rule of suffixes.get(second) || []) {
            const twice = applySuffix(once, rule);
            if (twice !== null && !rule.continuation.includes(needAffix)) words.add(twice);
          }
        }
      }
    }
  }
  return [...words].sort();
}

if (process.argv.length !== 4) fail('usage: expand_dictionary.js DICTIONARY.dic AFFIXES.aff');
const words = expand(readAffixes(process.argv[3]), readStems(process.argv[2]));
process.stdout.write(words.join('\n') + '\n');
