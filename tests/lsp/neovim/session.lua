-- Neovim's own client against vexa lsp: a two-module project opened
-- headless, each feature asked for as an editor does, and the answers
-- checked. Run by CTest:
--   VEXA_CLI=... VEXA_EDITORS=... VEXA_PROJECT=... nvim --headless --clean -c 'luafile session.lua'
local cli = os.getenv('VEXA_CLI')
local editors = os.getenv('VEXA_EDITORS')
local project = os.getenv('VEXA_PROJECT')
local failures = 0

local function report(ok, name, detail)
  if ok then
    io.stdout:write('ok ' .. name .. '\n')
  else
    failures = failures + 1
    io.stdout:write('FAIL ' .. name .. ': ' .. tostring(detail) .. '\n')
  end
end

local function check(name, body)
  local ok, result = pcall(body)
  if not ok then
    report(false, name, result)
  elseif result ~= true then
    report(false, name, vim.inspect(result))
  else
    report(true, name)
  end
end

local function finish()
  io.stdout:flush()
  if failures > 0 then vim.cmd('cquit 1') else vim.cmd('qall!') end
end

-- The editors' own files: the .vexa file type comes from editors/vim.
vim.cmd('filetype off')
vim.opt.runtimepath:prepend(editors .. '/vim')
vim.cmd('filetype plugin on')
vim.cmd('syntax on')

vim.cmd('edit ' .. project .. '/main.vexa')
local main = vim.api.nvim_get_current_buf()
check('filetype', function() return vim.bo[main].filetype == 'vexa' or vim.bo[main].filetype end)

local client_id = vim.lsp.start_client({ name = 'vexa', cmd = { cli, 'lsp' }, root_dir = project })
if not client_id then
  report(false, 'start', 'vexa lsp did not start')
  return finish()
end
vim.lsp.buf_attach_client(main, client_id)
local client = vim.lsp.get_client_by_id(client_id)
vim.wait(5000, function() return client.initialized end, 10)

local function uri(bufnr) return vim.uri_from_bufnr(bufnr) end
local function at(bufnr, line, character)
  return { textDocument = { uri = uri(bufnr) }, position = { line = line, character = character } }
end
local function request(method, params, bufnr)
  local answer, err = client.request_sync(method, params, 5000, bufnr)
  if not answer then error(method .. ': ' .. tostring(err)) end
  if answer.err then error(method .. ': ' .. vim.inspect(answer.err)) end
  return answer.result
end
local function wait_for(condition) return vim.wait(5000, condition, 20) end
local function diagnostics(bufnr, severity)
  return vim.diagnostic.get(bufnr, severity and { severity = severity } or nil)
end

check('a warning at the range of its token, with the declaration it is about', function()
  wait_for(function() return #diagnostics(main) > 0 end)
  local d = diagnostics(main)
  if #d ~= 1 then return d end
  -- 'counter' in '    LW v0, counter        ; a word from a byte variable' on line 7,
  -- declared in 'byte counter 0;' on line 4
  local related = (d[1].user_data.lsp.relatedInformation or {})[1]
  local range = related and related.location.range
  return d[1].severity == vim.diagnostic.severity.WARN and d[1].lnum == 6 and d[1].col == 11 and
      d[1].end_lnum == 6 and d[1].end_col == 18 and d[1].message:find("'counter'", 1, true) ~= nil and
      range ~= nil and range.start.line == 3 and range.start.character == 5 and range['end'].line == 3 and
      range['end'].character == 12 and related.message == "'counter' is declared here" or d
end)

check('hover on a constant', function()
  local text = request('textDocument/hover', at(main, 4, 12), main).contents.value
  return (text:find('constant `limit`', 1, true) and text:find('value 00000010', 1, true)) ~= nil or text
end)

check('hover on an instruction gives its address and word', function()
  local text = request('textDocument/hover', at(main, 4, 5), main).contents.value
  return (text:find('address 80010000: 34080010', 1, true)) ~= nil or text
end)

check('definition of a label in the other module', function()
  local result = request('textDocument/definition', at(main, 11, 9), main)
  local location = result[1] or result
  return (location.uri == vim.uri_from_fname(project .. '/lib.vexa') and location.range.start.line == 0) or result
end)

check('references of a constant in both modules', function()
  local result = request('textDocument/references',
    vim.tbl_extend('force', at(main, 2, 7), { context = { includeDeclaration = true } }), main)
  local files = {}
  for _, location in ipairs(result) do files[vim.uri_to_fname(location.uri):match('[^/]+$')] = true end
  return (#result == 3 and files['main.vexa'] and files['lib.vexa']) or result
end)

check('document symbols', function()
  local names = {}
  for _, symbol in ipairs(request('textDocument/documentSymbol', { textDocument = { uri = uri(main) } }, main)) do
    table.insert(names, symbol.name)
  end
  table.sort(names)
  return table.concat(names, ' ') == 'counter limit loop' or names
end)

local function labels(items)
  local found = {}
  for _, item in ipairs(items.items or items) do found[item.label] = true end
  return found
end

check('completion of mnemonics at the start of a line', function()
  vim.api.nvim_buf_set_lines(main, 7, 7, false, { '    ' })
  local found = labels(request('textDocument/completion', at(main, 7, 4), main))
  vim.api.nvim_buf_set_lines(main, 7, 8, false, {})
  return (found['LW'] and found['BNEZ'] and found['code_start'] and not found['t0']) or found
end)

check('completion of a variable in a store', function()
  vim.api.nvim_buf_set_lines(main, 7, 7, false, { '    SW v0, ' })
  local found = labels(request('textDocument/completion', at(main, 7, 11), main))
  vim.api.nvim_buf_set_lines(main, 7, 8, false, {})
  return (found['counter'] and not found['limit'] and not found['loop']) or found
end)

check('an edit brings an error and another takes it away', function()
  vim.api.nvim_buf_set_lines(main, 8, 9, false, { '    DECX t0' })
  local appeared = wait_for(function()
    local errors = diagnostics(main, vim.diagnostic.severity.ERROR)
    return #errors == 1 and errors[1].lnum == 8 and errors[1].message == 'Instruction name syntax error'
  end)
  if not appeared then return { 'no error', diagnostics(main) } end
  vim.api.nvim_buf_set_lines(main, 8, 9, false, { '    DEC t0' })
  local gone = wait_for(function() return #diagnostics(main, vim.diagnostic.severity.ERROR) == 0 end)
  return gone or { 'error stays', diagnostics(main) }
end)

check('rename of a constant across both modules', function()
  local edit = request('textDocument/rename', vim.tbl_extend('force', at(main, 2, 7), { newName = 'count' }), main)
  vim.lsp.util.apply_workspace_edit(edit, client.offset_encoding or 'utf-16')
  local lib = vim.fn.bufnr(project .. '/lib.vexa')
  local mainText = table.concat(vim.api.nvim_buf_get_lines(main, 0, -1, false), '\n')
  local libText = table.concat(vim.api.nvim_buf_get_lines(lib, 0, -1, false), '\n')
  return (mainText:find('const count 10;', 1, true) and mainText:find('LI t0, count', 1, true) and
      libText:find('LI v1, count', 1, true) and not mainText:find('limit', 1, true)) ~= nil or { mainText, libText }
end)

check('a rename to a register is refused', function()
  local answer = client.request_sync('textDocument/rename',
    vim.tbl_extend('force', at(main, 2, 7), { newName = 't0' }), 5000, main)
  return (answer and answer.err and answer.err.code == -32803) or answer
end)

client.stop()
finish()
