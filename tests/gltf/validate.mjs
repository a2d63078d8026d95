// Runs the Khronos glTF validator over every .glb and .gltf file given (or
// found in the folders given) and prints one line per file: its errors,
// warnings and the counts the validator reads. Fails when any file has an
// error or a warning, or the information that an object is unused or a node
// empty (the file holds nothing it does not show), or when no file was found.
//
//   node tests/gltf/validate.mjs FILE-OR-FOLDER...
import fs from 'node:fs';
import path from 'node:path';
import validator from 'gltf-validator';

function filesIn(target) {
  const stat = fs.statSync(target);
  if (!stat.isDirectory()) return [target];
  return fs.readdirSync(target, { recursive: true })
    .map((name) => path.join(target, name))
    .filter((name) => /\.(glb|gltf)$/i.test(name) && fs.statSync(name).isFile())
    .sort();
}

const files = process.argv.slice(2).flatMap(filesIn);
if (files.length === 0) {
  console.error('validate.mjs: no glTF files found');
  process.exit(1);
}
let failed = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: file,
    externalResourceFunction: (uri) =>
      new Promise((resolve, reject) => {
        const resource = path.resolve(path.dirname(file), decodeURIComponent(uri));
        fs.readFile(resource, (error, data) => (error ? reject(error.toString()) : resolve(new Uint8Array(data))));
      }),
  });
  const issues = report.issues;
  const info = report.info;
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
              `${info.drawCallCount} draw calls, ${info.totalTriangleCount} triangles, ` +
              `${info.animationCount} animations`);
  // Of the information and hints, only these two are faults here.
  const idle = (message) => message.severity === 2 && ['UNUSED_OBJECT', 'NODE_EMPTY'].includes(message.code);
  const severities = ['error', 'warning', 'information'];
  for (const message of issues.messages) {
    if (message.severity > 1 && !idle(message)) continue;
    console.log(`  ${severities[message.severity]} ${message.code}: ${message.message} ${message.pointer ?? ''}`);
  }
  if (issues.numErrors > 0 || issues.numWarnings > 0 || issues.messages.some(idle)) failed += 1;
}
console.log(`${files.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
