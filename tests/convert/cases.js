// Texts the conversion tests convert besides the dictionary and the running
// text, each checked against jsewts (make_convert_oracle.js): the edges of
// brackets, escapes, the lenient reading, stacks, and input that is partly
// not EWTS or not Tibetan. String.raw keeps EWTS's backslashes as written.
'use strict';
const ewts = (text) => ({from: 'ewts', text});
const tibetan = (text) => ({from: 'tibetan', text});

module.exports = [
  // Non-Tibetan text in brackets: passed as written, nested brackets kept,
  // \] and \[ escaped, \u escapes and \x inside; one never closed.
  ewts('[hello] ka'),
  ewts('ka [a[b]c] kha'),
  ewts(String.raw`[a\]b] [a\[b]`),
  ewts(String.raw`[x\u0f40y\q]`),
  ewts('[]ka[ ]kha'),
  ewts('[ka]ka'),
  ewts('[unclosed ka'),
  ewts(']ka'),
  ewts('[\r\n]'),
  ewts('[\ufeff\u200b]'),
  // Escapes: four or eight hexadecimal digits; too few, not hexadecimal, a
  // backslash before any other character, at the very end.
  ewts(String.raw`\u0f40\u0f72 ka\u0f0bkha`),
  ewts(String.raw`\U00000f40`),
  ewts(String.raw`\uzzzzka`),
  ewts(String.raw`ka\u0f4`),
  ewts(String.raw`ka\U0f40`),
  ewts(String.raw`\q\ \\`),
  ewts('ka\\'),
  ewts(String.raw`\u0fCB`),
  // The lenient reading: runs of spaces, quotes, capitals, spaces before "("
  // and digits and after "_", ")" and "/", white space at the start and
  // after line breaks, byte order mark and zero width space.
  ewts('ka  kha   ga'),
  ewts('ka\u2019i rgyal po\u2018i'),
  ewts('Gang Ba BLa Pa Ca Za'),
  ewts('ka (1) 2 / ka ) ga _ na'),
  ewts('/  ka'),
  ewts('ka\n   kha\r\n  ga\r  nga'),
  ewts(' \t\n ka'),
  ewts('  1ka'),
  ewts('\ufeffka kha'),
  ewts('ka\u200bkha'),
  // Stacks: superscripts and subscripts, "+", ".", carets, marks of a class,
  // letters without a vowel, and marks, "+" and "." outside stacks.
  ewts("bsgrubs brlabs g.yag rgya rk^y k+M k^^a kaMM~M ka.^^"),
  ewts("k+f kSha oM a+i k+a k+ay 'a dz+ha -i -d+ha kh+y+w"),
  ewts("phyag 'tshal lo// bkra shis bde legs/"),
  ewts('hUM~M` ~X ~M` M / H ka . kha +ka'),
  ewts("rkMg sgrgy bskyongs b+h+rUM"),
  // Characters that are not EWTS outside brackets: kept as they are.
  ewts('ka q kha, ga\u00e9 \u0f40 \t'),

  // Tibetan: syllables with prefixes and suffixes, ambiguous ones, dots,
  // Sanskrit stacks, vowels Unicode discourages, f and v, visarga.
  tibetan('བཀྲ་ཤིས་བདེ་ལེགས། གཡག་དགས་དངས་མངས་བགས་འགས་དབས་བསྒྲུབས་འབྲས་'),
  tibetan('ཧཱུྃ་ཨོཾ་ཨཱཿ་པདྨ་སིདྡྷི་ཀྵ་ཀྵ་ཧྲཱིཿ'),
  tibetan('ཀ\u0f76 ཀ\u0f77 ཀ\u0f78 ཀ\u0f79 ཀ\u0f81 ཀཱི ཀཱུ ཀཱྀ'),
  tibetan('ཕ༹་བ༹་ཀི༹་ཀཿཁ་ཀཿཁཿ'),
  tibetan('བསྒྲུབསཀཀགས་ཀཀཀཀཀ་གཡསགཡས'),
  // Spaces, line breaks and text that is not Tibetan.
  tibetan('ཀ  ཁ ཀ abc ཁ ཀ [x] ཁ ཀ '),
  tibetan(' ཀ\r\nཁ\nག\rང'),
  tibetan('\ufeffཀ\u200bཁ'),
  tibetan('ཀ\u0f00\u0f3e abc\u0f3e ཀ'),
  tibetan('\u{1f600} ཀ'),
  // Signs with no letter before them.
  tibetan('\u0f7eཀ ཾ \u0f71'),
  tibetan('abc\u0fb2'),
];
