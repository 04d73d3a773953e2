// The TextMate grammar as VS Code runs it (vscode-textmate on the
// vscode-oniguruma engine): each line of grammar_cases.json must give
// exactly the listed tokens, each with its innermost scope. Text that the
// grammar leaves plain is listed with the scope "source"; spaces are left out.
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

async function main() {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== 'source.vexa') return null;
      const file = path.join(__dirname, '..', 'syntaxes', 'vexa.tmLanguage.json');
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  const grammar = await registry.loadGrammar('source.vexa');
  const cases = JSON.parse(fs.readFileSync(path.join(__dirname, 'grammar_cases.json'), 'utf8'));
  let failures = 0;
  for (const { line, tokens: expected } of cases) {
    const { tokens } = grammar.tokenizeLine(line, textmate.INITIAL);
    // Neighbouring pieces of one scope read as one token.
    const got = [];
    for (const t of tokens) {
      const scope = t.scopes[t.scopes.length - 1].replace(/\.vexa$/, '');
      const text = line.substring(t.startIndex, t.endIndex);
      const last = got[got.length - 1];
      if (last && last[1] === scope) {
        last[0] += text;
      } else {
        got.push([text, scope]);
      }
    }
    const shown = got.map(([text, scope]) => [text.trim(), scope]).filter(([text]) => text !== '');
    if (JSON.stringify(shown) !== JSON.stringify(expected)) {
      failures++;
      console.log(`FAIL ${JSON.stringify(line)}\n  expected ${JSON.stringify(expected)}\n  got      ${JSON.stringify(shown)}`);
    } else {
      console.log(`ok ${JSON.stringify(line)}`);
    }
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
