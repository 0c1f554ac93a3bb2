-- cc.WebSocket against the loopback echo server: handlers by kind, text and
-- binary messages, close, and the create forms' argument rules.

local OPEN, MESSAGE, CLOSE, ERROR = 0, 1, 2, 3

-- A socket with every handler recording into the returned log.
local function connect(...)
  local ws = cc.WebSocket:create(...)
  local log = {opened = {}, messages = {}, closed = {}, errors = {}}
  ws:registerScriptHandler(function(...) table.insert(log.opened, {...}) end, OPEN)
  ws:registerScriptHandler(function(m) table.insert(log.messages, m) end, MESSAGE)
  ws:registerScriptHandler(function(...) table.insert(log.closed, {...}) end, CLOSE)
  ws:registerScriptHandler(function(...) table.insert(log.errors, {...}) end, ERROR)
  return ws, log
end

return {
  {'text and binary messages echo through the handlers', function()
    local ws, log = connect(test.wsUrl())
    test.eq(ws.url, test.wsUrl(), 'url')
    test.eq(test.waitFor(function() return #log.opened == 1 end, 10), true, 'opened')
    test.eq(log.opened[1][1], '', 'open handler argument')
    test.eq(#log.opened[1], 1, 'open handler argument count')
    test.eq(ws:getReadyState(), 1, 'open')
    test.eq(ws.protocol, '', 'no protocol asked for')

    ws:sendString('hello')
    test.eq(test.waitFor(function() return #log.messages == 1 end, 10), true, 'text echoed')
    test.eq(log.messages[1], 'hello', 'text message')

    ws:sendString('a\0\255')
    test.eq(test.waitFor(function() return #log.messages == 2 end, 10), true, 'binary echoed')
    local bytes = log.messages[2]
    test.eq(type(bytes), 'table', 'binary message as a table')
    test.eq(#bytes, 3, 'binary length')
    test.eq(bytes[1], 97, 'byte 1')
    test.eq(bytes[2], 0, 'byte 2')
    test.eq(bytes[3], 255, 'byte 3')

    ws:close()
    test.eq(test.waitFor(function() return #log.closed == 1 end, 10), true, 'closed')
    test.eq(log.closed[1][1], '', 'close handler argument')
    test.eq(ws:getReadyState(), 3, 'closed state')
    test.eq(#log.errors, 0, 'no error')
  end},

  {'a second message handler replaces the first', function()
    local ws, log = connect(test.wsUrl())
    test.eq(test.waitFor(function() return #log.opened == 1 end, 10), true, 'opened')
    local second = {}
    ws:registerScriptHandler(function(m) table.insert(second, m) end, MESSAGE)
    ws:sendString('one')
    test.eq(test.waitFor(function() return #second == 1 end, 10), true, 'second handler called')
    test.eq(#log.messages, 0, 'first handler')
    ws:unregisterScriptHandler(MESSAGE)
    ws:sendString('two')
    ws:close()
    test.eq(test.waitFor(function() return #log.closed == 1 end, 10), true, 'closed')
    test.eq(#second, 1, 'no handler after unregistering')
  end},

  {'a refused connection reports an error', function()
    local ws, log = connect((test.refusedUrl('/'):gsub('^http', 'ws')))
    test.eq(test.waitFor(function() return #log.errors == 1 end, 10), true, 'error handler')
    test.eq(log.errors[1][1], '', 'error handler argument')
    test.eq(#log.opened, 0, 'never opened')
  end},

  {'create takes protocols, a CA file or both', function()
    local cases = {
      {args = {test.wsUrl(), 'ca.pem'}},
      {args = {test.wsUrl(), {'chat', 'echo'}}},
      {args = {test.wsUrl(), {'chat'}, 'ca.pem'}},
      {args = {''}, state = 0},
    }
    for i, case in ipairs(cases) do
      local ws = cc.WebSocket:create(table.unpack and table.unpack(case.args) or unpack(case.args))
      test.eq(tolua.type(ws), 'cc.WebSocket', 'case ' .. i)
      if case.state then
        test.frames(2)
        test.eq(ws:getReadyState(), case.state, 'case ' .. i .. ' never connects')
      end
    end
    local message = test.fails(function() cc.WebSocket:create(test.wsUrl(), true) end)
    test.eq(message:find('The second parameter should be a table contains protocols of string type or a string ' ..
                         'indicates ca certificate path!', 1, true) ~= nil, true, message)
  end},

  {'wrong arguments raise the function\'s error', function()
    local ws = cc.WebSocket:create('')
    local cases = {
      {function() cc.WebSocket:create() end, "error in function 'create'."},
      {function() ws:sendString() end, "error in function 'sendString'."},
      {function() ws:getReadyState(1) end, "error in function 'getReadyState'."},
      {function() ws:registerScriptHandler('f', OPEN) end, "error in function 'registerScriptHandler'."},
      {function() ws:registerScriptHandler(function() end, 7) end, 'handler kind'},
      {function() ws:unregisterScriptHandler(-1) end, 'handler kind'},
    }
    for _, case in ipairs(cases) do
      local message = test.fails(case[1])
      test.eq(message:find(case[2], 1, true) ~= nil, true, message)
    end
  end},
}
