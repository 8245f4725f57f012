// The Kaitai Struct compiler's npm package is a library without a command
// line: this is one. It compiles a .ksy description into readers for the
// named languages and writes them into OUT_DIR, printing their paths.
//
// usage: node compile.js KSY OUT_DIR LANGUAGE...   (e.g. javascript python)
'use strict';
const fs = require('fs');
const path = require('path');
const yaml = require('js-yaml');
const KaitaiStructCompiler = require('kaitai-struct-compiler');

async function main() {
  const [ksyPath, outDir, ...languages] = process.argv.slice(2);
  if (!outDir || languages.length === 0) {
    process.stderr.write('usage: node compile.js KSY OUT_DIR LANGUAGE...\n');
    process.exit(2);
  }
  const description = yaml.load(fs.readFileSync(ksyPath, 'utf8'));
  const compiler = new KaitaiStructCompiler();
  fs.mkdirSync(outDir, { recursive: true });
  for (const language of languages) {
    const files = await compiler.compile(language, description, null, false);
    for (const [name, source] of Object.entries(files)) {
      const file = path.join(outDir, name);
      fs.writeFileSync(file, source);
      process.stdout.write(file + '\n');
    }
  }
}

main().catch((error) => {
  process.stderr.write(`compile: ${error.stack || error}\n`);
  process.exit(2);
});
