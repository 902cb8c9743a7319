#!/usr/bin/env node
// Writes what the independent converter (the npm package jsewts) expects from
// typing each word of a list in EWTS, one line per word, tab-separated:
//
//   WORD  EWTS  SCREEN-1  SCREEN-2 ...  SCREEN-n
//
// EWTS is toWylie(WORD) and SCREEN-k is fromWylie of its first k characters:
// what the screen should show after the k-th key. All fields are UTF-8.
//
//   node make_oracle.js NODE_MODULES WORDS.txt > oracle.tsv
'use strict';
const fs = require('fs');
const path = require('path');

if (process.argv.length !== 4) {
  process.stderr.write('usage: make_oracle.js NODE_MODULES WORDS.txt\n');
  process.exit(2);
}
const modules = path.resolve(process.argv[2]);
let ewts;
try {
  ewts = require(path.join(modules, 'jsewts'));
} catch (error) {
  process.stderr.write(`make_oracle: jsewts is not installed in ${modules} ` +
                       '(scripts/ensure-oracle.sh installs it)\n');
  process.exit(1);
}
const version = require(path.join(modules, 'jsewts', 'package.json')).version;
process.stderr.write(`make_oracle: jsewts ${version}\n`);

const words = fs.readFileSync(process.argv[3], 'utf8').split('\n').filter(Boolean);
const lines = [];
for (const word of words) {
  const keys = ewts.toWylie(word);
  const screens = [];
  for (let k = 1; k <= keys.length; ++k) screens.push(ewts.fromWylie(keys.slice(0, k)));
  lines.push([word, keys, ...screens].join('\t'));
}
process.stdout.write(lines.join('\n') + '\n');
