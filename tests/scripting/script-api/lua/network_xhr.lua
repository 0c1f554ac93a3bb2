-- cc.XMLHttpRequest against the loopback HTTP server: ready states, status,
-- headers, text and byte responses, failures, abort and argument checks.

-- Sends the request and waits for the one handler call; returns the
-- handler's arguments (nil when it was not called in time).
local function exchange(xhr, body, seconds)
  local called
  xhr:registerScriptHandler(function(...) called = {...} end)
  if body ~= nil then xhr:send(body) else xhr:send() end
  test.eq(xhr.readyState, 1, 'ready state while sending')
  test.eq(test.waitFor(function() return called ~= nil end, seconds or 10), true, 'handler called')
  return called
end

local function lastRequest()
  local seen = test.httpRequests()
  return seen[#seen]
end

return {
  {'a GET answered with 200 reaches ready state 4 with the body and headers', function()
    local xhr = cc.XMLHttpRequest:new()
    test.eq(xhr.readyState, 0, 'new')
    xhr:open('GET', test.httpUrl('/text'))
    test.eq(xhr.readyState, 1, 'opened')
    local args = exchange(xhr)
    test.eq(#args, 1, 'handler arguments')
    test.eq(args[1], '', 'handler argument')
    test.eq(xhr.readyState, 4, 'done')
    test.eq(xhr.status, 200, 'status')
    test.eq(xhr.statusText, '200 OK', 'status text')
    test.eq(xhr.responseText, 'hello', 'text')
    test.eq(xhr.response, 'hello', 'response')
    test.eq(xhr:getResponseHeader('Content-Type'), ' text/html', 'header keeps its leading blank')
    test.eq(select('#', xhr:getResponseHeader('X-Absent')), 0, 'absent header gives no value')
    test.eq(xhr:getAllResponseHeaders():find('Content-Type:  text/html\n', 1, true) ~= nil, true, 'all headers')
    test.eq(lastRequest().method, 'GET', 'method sent')
  end},

  {'POST and PUT send their body and repeated headers joined by a comma', function()
    for _, method in ipairs({'POST', 'put'}) do
      local xhr = cc.XMLHttpRequest:new()
      xhr:open(method, test.httpUrl('/echo'))
      xhr:setRequestHeader('A', 'x')
      xhr:setRequestHeader('A', 'y')
      exchange(xhr, 'a=1\0b')
      test.eq(xhr.status, 200, method .. ' status')
      test.eq(xhr.responseText, method:upper() .. ' a=1\0b', method .. ' body echoed')
      test.eq(lastRequest().headers.A, 'x,y', method .. ' joined header')
    end
  end},

  {'GET sends no body even when send is given one', function()
    local xhr = cc.XMLHttpRequest:new()
    xhr:open('get', test.httpUrl('/echo'))
    exchange(xhr, 'ignored')
    test.eq(lastRequest().body, '', 'body on the wire')
    test.eq(xhr.responseText, 'GET ', 'echo')
  end},

  {'responseType 1 gives the body as a table of bytes', function()
    local xhr = cc.XMLHttpRequest:new()
    xhr.responseType = 1
    xhr:open('GET', test.httpUrl('/bytes'))
    test.eq(xhr.response, nil, 'nothing before the answer')
    exchange(xhr)
    local bytes = xhr.response
    test.eq(type(bytes), 'table', 'table')
    test.eq(#bytes, 3, 'length')
    test.eq(bytes[1], 0, 'byte 1')
    test.eq(bytes[2], 1, 'byte 2')
    test.eq(bytes[3], 255, 'byte 3')
    test.eq(#xhr.responseText, 3, 'text keeps every byte')
  end},

  {'a .json URL gives its text only once done', function()
    local xhr = cc.XMLHttpRequest:new()
    xhr:open('GET', test.httpUrl('/data.json'))
    test.eq(xhr.responseType, 4, 'response type set by open')
    test.eq(xhr.response, nil, 'before the answer')
    exchange(xhr)
    test.eq(xhr.response, '{"a":1}', 'after the answer')
  end},

  {'failures leave ready state 1 and status 0', function()
    local cases = {
      {name = 'status 404', url = function() return test.httpUrl('/missing') end, statusText = '^404'},
      {name = 'refused connection', url = function() return test.refusedUrl('/x') end, statusText = '^$'},
      {name = 'timeout', url = function() return test.httpUrl('/slow') end, statusText = '^$', timeout = 1},
    }
    for _, case in ipairs(cases) do
      local old = case.timeout and test.setHttpTimeout(case.timeout)
      local xhr = cc.XMLHttpRequest:new()
      xhr:open('GET', case.url())
      local started = test.clock()
      exchange(xhr, nil, 20)
      local elapsed = test.clock() - started
      if old then test.setHttpTimeout(old) end
      test.eq(xhr.readyState, 1, case.name .. ': ready state')
      test.eq(xhr.status, 0, case.name .. ': status')
      test.eq(xhr.statusText:find(case.statusText) ~= nil, true, case.name .. ': status text ' .. xhr.statusText)
      test.eq(xhr.responseText, '', case.name .. ': no body')
      if case.timeout then
        test.eq(elapsed < 9, true, string.format('timed out before the server answered (%.1f s)', elapsed))
      end
    end
  end},

  {'an aborted request calls no handler', function()
    local xhr = cc.XMLHttpRequest:new()
    local called = false
    xhr:registerScriptHandler(function() called = true end)
    local before = #test.httpRequests()
    xhr:open('GET', test.httpUrl('/text'))
    xhr:send()
    xhr:abort()
    test.eq(xhr.readyState, 0, 'aborted')
    test.eq(test.waitFor(function() return #test.httpRequests() > before end, 10), true, 'request arrived')
    local settle = test.clock() + 0.5
    test.waitFor(function() return test.clock() > settle end, 2)
    test.eq(called, false, 'handler')
    test.eq(xhr.status, 0, 'status')
  end},

  {'an unregistered handler is not called', function()
    local xhr = cc.XMLHttpRequest:new()
    local called = false
    xhr:registerScriptHandler(function() called = true end)
    xhr:unregisterScriptHandler()
    xhr:open('GET', test.httpUrl('/text'))
    xhr:send()
    test.eq(test.waitFor(function() return xhr.readyState == 4 end, 10), true, 'answered')
    test.eq(called, false, 'handler')
  end},

  {'properties keep what scripts set', function()
    local xhr = cc.XMLHttpRequest:new()
    test.eq(xhr.withCredentials, true, 'credentials default')
    xhr.withCredentials = false
    test.eq(xhr.withCredentials, false, 'credentials')
    xhr.timeout = 5000
    test.eq(xhr.timeout, 5000, 'timeout')
    xhr.responseType = 3.9
    test.eq(xhr.responseType, 3, 'response type truncated')
  end},

  {'wrong argument counts raise the fixed messages', function()
    local xhr = cc.XMLHttpRequest:new()
    local cases = {
      {function() xhr:open('GET') end, "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2"},
      {function() xhr:setRequestHeader('A') end,
       "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2"},
      {function() xhr:getResponseHeader() end,
       "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1"},
      {function() xhr:getAllResponseHeaders(1) end,
       "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0"},
      {function() xhr:registerScriptHandler() end,
       "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1"},
      {function() cc.XMLHttpRequest:new(1) end, 'XMLHttpRequest has wrong number of arguments: 1, was expecting 0'},
    }
    for _, case in ipairs(cases) do
      local message = test.fails(case[1])
      test.eq(message:find(case[2], 1, true) ~= nil, true, message)
    end
  end},

  {'methods called on another class\'s object do nothing', function()
    local other = cc.Node:create()
    local X = cc.XMLHttpRequest
    test.eq(select('#', X.open(other, 'GET', test.httpUrl('/text'))), 0, 'open')
    test.eq(select('#', X.setRequestHeader(other, 'A', 'b')), 0, 'setRequestHeader')
    test.eq(select('#', X.getAllResponseHeaders(other)), 0, 'getAllResponseHeaders')
    test.eq(select('#', X.send(other)), 0, 'send')
    test.eq(other:getChildrenCount(), 0, 'the node is untouched')
  end},
}
