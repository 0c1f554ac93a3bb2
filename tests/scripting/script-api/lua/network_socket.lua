-- The socket library's modules through package.preload: a TCP echo on
-- 127.0.0.1 and the script modules that ride on the C core.

return {
  {'the preload table holds the C openers and the script modules', function()
    for _, name in ipairs({'socket.core', 'mime.core', 'ltn12', 'mime', 'socket.ftp', 'socket.headers',
                           'socket.http', 'socket.mbox', 'socket.smtp', 'socket.tp', 'socket.url', 'socket'}) do
      test.eq(type(package.preload[name]), 'function', name)
    end
  end},

  {'a TCP line echoes over 127.0.0.1', function()
    local socket = require('socket')
    test.eq(type(socket._VERSION), 'string', 'version')
    test.eq(package.loaded['socket.core'] ~= nil, true, 'core loaded through the preload table')
    local server = assert(socket.bind('127.0.0.1', 0))
    server:settimeout(5)
    local _, port = server:getsockname()
    local client = assert(socket.connect('127.0.0.1', port))
    client:settimeout(5)
    local peer = assert(server:accept())
    peer:settimeout(5)
    assert(client:send('ping\n'))
    local line = peer:receive('*l')
    test.eq(line, 'ping', 'server received')
    assert(peer:send(line:upper() .. '\n'))
    test.eq(client:receive('*l'), 'PING', 'client received the echo')
    client:close()
    local rest, err = peer:receive('*l')
    test.eq(rest, nil, 'nothing after close')
    test.eq(err, 'closed', 'peer sees the close')
    peer:close()
    server:close()
  end},

  {'the script modules work on the C core', function()
    local url = require('socket.url')
    local parsed = url.parse('http://user@127.0.0.1:8080/a/b?q=1#f')
    test.eq(parsed.host, '127.0.0.1', 'host')
    test.eq(parsed.port, '8080', 'port')
    test.eq(parsed.path, '/a/b', 'path')
    test.eq(parsed.query, 'q=1', 'query')
    local mime = require('mime')
    test.eq((mime.b64('\0\1\255')), 'AAH/', 'base64 of three bytes')
    local ltn12 = require('ltn12')
    local parts = {}
    local sink = ltn12.sink.table(parts)
    sink(ltn12.source.string('abc')())
    test.eq(table.concat(parts), 'abc', 'through a source and a sink')
  end},

  {'socket.http fetches from the loopback server', function()
    local http = require('socket.http')
    local body, code = http.request(test.httpUrl('/text'))
    test.eq(code, 200, 'status')
    test.eq(body, 'hello', 'body')
  end},
}
