-- Starts `vexa lsp` for VEXA sources with Neovim's built-in client (0.7 and
-- later): one server per project root, found as the nearest folder with a
-- .prj or .pkt list or a .git folder, else the file's own folder.
--
--   require('vexa.lsp').setup({ cmd = { 'vexa', 'lsp' } })
local M = {}

local clients = {}

local function root_of(path)
  local dir = vim.fn.fnamemodify(path, ':p:h')
  local found = dir
  local current = dir
  while true do
    local lists = vim.fn.glob(current .. '/*.[pP][rRkK][jJtT]', false, true)
    if #lists > 0 or vim.fn.isdirectory(current .. '/.git') == 1 then
      found = current
      if vim.fn.isdirectory(current .. '/.git') == 1 then break end
    end
    local parent = vim.fn.fnamemodify(current, ':h')
    if parent == current then break end
    current = parent
  end
  return found
end

function M.attach(bufnr, options)
  options = options or {}
  local root = root_of(vim.api.nvim_buf_get_name(bufnr))
  local id = clients[root]
  if not id or not vim.lsp.get_client_by_id(id) then
    id = vim.lsp.start_client({
      name = 'vexa',
      cmd = options.cmd or { 'vexa', 'lsp' },
      root_dir = root,
      on_attach = options.on_attach,
      capabilities = options.capabilities,
    })
    clients[root] = id
  end
  if id then vim.lsp.buf_attach_client(bufnr, id) end
  return id
end

function M.setup(options)
  local group = vim.api.nvim_create_augroup('vexa_lsp', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'vexa',
    callback = function(event) M.attach(event.buf, options) end,
  })
end

return M
