// The page's scripts keep their names to themselves: each declares one name at its top, the
// object it shares (q7-keys.js: q7Keys), or none at all (q7-page.js, which only starts the
// rest); each name of another script that one uses exists; and what a script uses while it
// loads comes from a script that index.html loads before it.
//
//   node tests/web/script_names.js WEB_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const acorn = require('acorn');
const walk = require('acorn-walk');

const web = process.argv[2];
const faults = [];

// q7-keys.js -> q7Keys
function sharedName(file) {
  return path.basename(file, '.js').replace(/-([a-z])/g, (_, c) => c.toUpperCase());
}

// The page's own scripts, in the order index.html loads them.
const html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
const order = [...html.matchAll(/<script src="(q7-[\w-]+\.js)"><\/script>/g)].map((m) => m[1]);
const onDisk = fs.readdirSync(web).filter((f) => /^q7-[\w-]+\.js$/.test(f)).sort();
for (const file of onDisk) {
  if (!order.includes(file)) faults.push(file + ': not loaded by index.html');
}

const declared = new Map(); // shared name -> the script that declares it
const uses = new Map();     // script -> [{ name, atLoad }]
for (const file of order) {
  const text = fs.readFileSync(path.join(web, file), 'utf8');
  let tree;
  try {
    tree = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true });
  } catch (error) {
    faults.push(file + ': ' + error.message);
    continue;
  }
  for (const statement of tree.body) {
    if (statement.directive) continue;
    const line = file + ':' + statement.loc.start.line;
    if (statement.type === 'VariableDeclaration' && statement.kind === 'const' &&
        statement.declarations.length === 1 &&
        statement.declarations[0].id.name === sharedName(file) && !declared.has(sharedName(file))) {
      declared.set(sharedName(file), file);
    } else if (statement.type === 'ExpressionStatement' &&
               statement.expression.type === 'CallExpression' &&
               statement.expression.callee.type === 'ArrowFunctionExpression') {
      // A script that shares nothing runs in a function of its own.
    } else {
      faults.push(line + ': a name at the top of the script other than ' + sharedName(file));
    }
  }
  // The shared names this script uses, and whether it uses them while it loads (outside any
  // function but the one that holds the whole script).
  const found = [];
  walk.fullAncestor(tree, (node, ancestors) => {
    if (node.type !== 'Identifier' || !/^q7[A-Z]\w*$/.test(node.name)) return;
    const parent = ancestors[ancestors.length - 2];
    if (parent && parent.type === 'MemberExpression' && parent.property === node && !parent.computed) {
      return;
    }
    if (parent && parent.type === 'Property' && parent.key === node && !parent.shorthand) return;
    if (parent && parent.type === 'VariableDeclarator' && parent.id === node) return;
    const functions = ancestors.filter((a) => /Function/.test(a.type)).length;
    found.push({ name: node.name, atLoad: functions <= 1, line: node.loc.start.line });
  });
  uses.set(file, found);
}

for (const [file, found] of uses) {
  for (const use of found) {
    const owner = declared.get(use.name);
    const where = file + ':' + use.line + ': ' + use.name;
    if (!owner) faults.push(where + ' is declared by no script of the page');
    else if (use.atLoad && owner !== file && order.indexOf(owner) > order.indexOf(file)) {
      faults.push(where + ' is used while the script loads, but ' + owner + ' loads after it');
    }
  }
}

if (faults.length) {
  console.log('FAIL: the page\'s scripts share names they should not:\n  ' + faults.join('\n  '));
  process.exit(1);
}
console.log('the page\'s ' + order.length + ' scripts each keep their names to themselves');
