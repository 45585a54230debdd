// Runs the Khronos glTF validator on each file named and prints one JSON line
// per file: {"file", "errors", "warnings", "infos", "hints", "messages"}, the
// messages being those of severity error or warning. External resources are
// refused: Vorpel's files carry everything inside. Exits 0 when every file
// has no error and no warning, 1 otherwise, 2 on wrong use.
import { readFile } from 'node:fs/promises';
import validator from 'gltf-validator';

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node validate_gltf.mjs FILE.gltf|FILE.glb ...');
  process.exit(2);
}
let clean = true;
for (const file of files) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, {
    uri: file,
    maxIssues: 0,
    externalResourceFunction: (uri) => Promise.reject(new Error(`external resource ${uri}`)),
  });
  const issues = report.issues;
  const messages = issues.messages
    .filter((m) => m.severity <= 1)
    .map((m) => `${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer ?? ''}: ${m.message}`);
  console.log(JSON.stringify({
    file, errors: issues.numErrors, warnings: issues.numWarnings,
    infos: issues.numInfos, hints: issues.numHints, messages,
  }));
  if (issues.numErrors > 0 || issues.numWarnings > 0) clean = false;
}
process.exit(clean ? 0 : 1);
