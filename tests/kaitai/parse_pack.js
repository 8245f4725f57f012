// Parses a pack with the JavaScript reader that compile.js made from
// docs/velkoscr.ksy, printing its entries as JSON in the form that
// "scrunpack list --json" uses: slot, name (bytes 0x80-0xFF as U+0080 to
// U+00FF, the zero padding dropped), offset, size, and the contents as hex.
//
// usage: node parse_pack.js Velkoscr.js PACK
'use strict';
const fs = require('fs');
const path = require('path');
const KaitaiStream = require('kaitai-struct/KaitaiStream');

function main() {
  const [readerPath, packPath] = process.argv.slice(2);
  // The generated module defines itself through UMD; give it a CommonJS
  // module and the runtime it asks for.
  const module = { exports: {} };
  const load = new Function('module', 'exports', 'require',
                            fs.readFileSync(path.resolve(readerPath), 'utf8'));
  load(module, module.exports, (name) =>
    name === 'kaitai-struct/KaitaiStream' ? KaitaiStream : require(name));
  const Velkoscr = module.exports.Velkoscr || module.exports;
  const pack = new Velkoscr(new KaitaiStream(fs.readFileSync(packPath)));
  const entries = [];
  pack.slots.forEach((slot, index) => {
    if (index === 0 || slot.isEmpty) return;
    let end = slot.name.length;
    while (end > 0 && slot.name[end - 1] === 0) --end;
    entries.push({
      slot: index,
      name: String.fromCharCode(...slot.name.slice(0, end)),
      offset: slot.ofsBody,
      size: slot.lenBody,
      body: slot.body === undefined ? null : Buffer.from(slot.body).toString('hex'),
    });
  });
  process.stdout.write(JSON.stringify(entries) + '\n');
}

try {
  main();
} catch (error) {
  process.stderr.write(`parse_pack: ${error.stack || error}\n`);
  process.exit(2);
}
