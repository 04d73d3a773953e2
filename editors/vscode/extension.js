// Starts `vexa lsp` for VEXA sources through vscode-languageclient.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('vexa').get('server.path') || 'vexa';
  const server = { command, args: ['lsp'] };
  client = new LanguageClient('vexa', 'VEXA', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'vexa' }],
    synchronize: { fileEvents: vscode.workspace.createFileSystemWatcher('**/*.{prj,pkt,PRJ,PKT}') },
  });
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
