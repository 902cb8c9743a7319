#!/usr/bin/env node
// Writes what the independent converter (the npm package jsewts) makes of
// each text the conversion tests convert, one line per text, tab-separated:
//
//   SOURCE  FROM  INPUT  EXPECTED
//
// FROM is "ewts" (fromWylie, default options) or "tibetan" (toWylie, default
// options). Fields are UTF-8 with backslash, tab, newline and carriage return
// written \\ \t \n \r. The texts:
//   word       each dictionary word in Unicode, and its EWTS from toWylie;
//   text-line  each line of the running text: jsewts's own test texts, the
//              start of the Vinaya (’dul ba gzhi) of the Derge Kangyur in
//              EWTS (test/wkang.txt) and in Unicode (test/kang.txt);
//   standard   both columns of the EWTS cases jsewts tests itself with
//              (test/test.txt);
//   case       the cases of cases.js;
//   random     texts of random pieces of EWTS or of Tibetan (a fixed seed),
//              but for those where a departure of exceptions.tsv comes in.
// Where exceptions.tsv says jsewts is wrong, EXPECTED is the listed output
// instead (SOURCE "exception"), and jsewts must still give something else.
//
//   node make_convert_oracle.js NODE_MODULES WORDS.txt CASES.js EXCEPTIONS.tsv > oracle.tsv
'use strict';
const fs = require('fs');
const path = require('path');

if (process.argv.length !== 6) {
  process.stderr.write('usage: make_convert_oracle.js NODE_MODULES WORDS.txt CASES.js ' +
                       'EXCEPTIONS.tsv\n');
  process.exit(2);
}
const modules = path.resolve(process.argv[2]);
let ewts;
try {
  ewts = require(path.join(modules, 'jsewts'));
} catch (error) {
  process.stderr.write(`make_convert_oracle: jsewts is not installed in ${modules} ` +
                       '(scripts/ensure-oracle.sh installs it)\n');
  process.exit(1);
}
const jsewtsDir = path.join(modules, 'jsewts');

function escape(text) {
  return text.replace(/[\\\t\n\r]/g,
                      (c) => ({'\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r'})[c]);
}
function unescape(field) {
  return field.replace(/\\([\\tnr])/g, (_, c) => ({'\\': '\\', t: '\t', n: '\n', r: '\r'})[c]);
}

// FROM<TAB>INPUT<TAB>OURS<TAB>WHY, fields escaped as in the output.
const exceptions = new Map();
for (const line of fs.readFileSync(process.argv[5], 'utf8').split('\n')) {
  if (line === '' || line.startsWith('#')) continue;
  const fields = line.split('\t');
  if (fields.length !== 4 || !['ewts', 'tibetan'].includes(fields[0])) {
    process.stderr.write(`make_convert_oracle: malformed exception: ${line}\n`);
    process.exit(1);
  }
  const [from, input, ours, why] = [fields[0], unescape(fields[1]), unescape(fields[2]), fields[3]];
  exceptions.set(`${from}\t${input}`, {from, input, ours, why, used: false});
}

const convert = (from, text) => from === 'ewts' ? ewts.fromWylie(text) : ewts.toWylie(text);
const lines = [];
let failed = false;
function add(source, from, input) {
  let expected = convert(from, input);
  const exception = exceptions.get(`${from}\t${input}`);
  if (exception) {
    exception.used = true;
    if (expected === exception.ours) {
      process.stderr.write(`make_convert_oracle: jsewts now gives the listed output for ` +
                           `${from} ${JSON.stringify(input)}: drop the exception\n`);
      failed = true;
    }
    expected = exception.ours;
    source = 'exception';
  }
  lines.push([source, from, escape(input), escape(expected)].join('\t'));
}

const readLines = (file) => fs.readFileSync(file, 'utf8').split('\n');

for (const word of readLines(process.argv[3]).filter(Boolean)) {
  add('word', 'tibetan', word);
  add('word', 'ewts', ewts.toWylie(word));
}
for (const line of readLines(path.join(jsewtsDir, 'test', 'wkang.txt')).filter(Boolean)) {
  add('text-line', 'ewts', line);
}
for (const line of readLines(path.join(jsewtsDir, 'test', 'kang.txt')).filter(Boolean)) {
  add('text-line', 'tibetan', line);
}
for (const line of readLines(path.join(jsewtsDir, 'test', 'test.txt'))) {
  if (line === '' || line.startsWith('#')) continue;
  const [wylie, unicode] = line.split('\t');
  add('standard', 'ewts', wylie);
  add('standard', 'tibetan', unicode);
}
for (const {from, text} of require(path.resolve(process.argv[4]))) add('case', from, text);

// Random texts: pieces of EWTS (letters, stacks, marks, punctuation,
// brackets, escapes, white space, characters that are no EWTS) and of
// Tibetan (letters, subjoined letters, vowels, marks, punctuation, spaces,
// text that is not Tibetan), 1 to 20 of them, each text once.
let seed = 28;
function random(n) {  // mulberry32
  seed = (seed + 0x6D2B79F5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return Math.floor((((t ^ (t >>> 14)) >>> 0) / 4294967296) * n);
}
const ewtsPieces = [
  'k', 'g', 'ng', 'r', 'l', 's', 'y', 'w', 'd', 'b', 'm', "'", 'h', 'ts', 'tsh', 'dz', 'p', 'n',
  'a', 'i', 'u', 'e', 'o', 'A', 'I', 'U', '-i', 'ai', 'M', 'H', '~M`', '~M', 'X', '~X', '?', '^',
  '&', '+', '.', ' ', '  ', '/', '//', '_', '(', ')', '1', '0', '*', '!', '[', ']', '\\', '\\[',
  '\\]', '\\\\', '\\u0f40', '\\U00000f40', '\\u12', '\u2019', 'B', 'G', 'q', '-', '`', '~',
  'S', 'Sh', 'D', 'R', 'W', 'f', 'v', 'dz+h', '-d+h', '\n', '\r\n', '\r', '\t', '\ufeff',
  '\u200b', '\u00e9', '\u0f40'];
const tibetanPieces = [...'ཀཁགངཅཆཇཉཏཐདནཔཕབམཙཚཛཝཞཟའཡརལཤསཧཨཪཊཎཥ', 'ཀྵ', 'ཌྷ',
  ...'ྐྒྔྟྡྣྤྦྨྱྲླྭྷྸྵྺྻྼཱིེོཻཽྀུཾཿ྄༹༷༵ྂྃ྅་།༎༔༄༅༼༽༠༩ༀ༾ཷཹཱཱཱཱྀིུཫཬ྆',
  ' ', '  ', 'a', '[', ']', '(', ')', '\n', '\r\n', '\r', '\t', '\ufeff', '\u200b', '\u00e9',
  '\u{1f600}'];
// What jsewts's lenient reading does before it converts.
const lenient = (text) => text.replace(/[\u02bc\u02b9\u2018\u2019\u02be]/g, "'")
                              .replace(/ ([(0-9])/g, '_$1').replace(/([_)/]) /g, '$1_')
                              .replace(/[GCBLPZ]/g, (c) => c.toLowerCase());
const departs = (text) => (text.includes('[') && lenient(text) !== text) ||
                          /\\u[0-9a-z]{0,3}[A-F]/.test(lenient(text));
for (const [from, pieces] of [['ewts', ewtsPieces], ['tibetan', tibetanPieces]]) {
  const seen = new Set();
  while (seen.size < 20000) {
    let text = '';
    for (let count = 1 + random(20); count > 0; --count) text += pieces[random(pieces.length)];
    if (seen.has(text) || (from === 'ewts' && departs(text))) continue;
    seen.add(text);
    add('random', from, text);
  }
}
for (const {from, input, used} of exceptions.values()) {
  if (!used) add('case', from, input);
}
process.stdout.write(lines.join('\n') + '\n');
process.exit(failed ? 1 : 0);
