-- A script's road to the game server and back: connect, send headers and
-- protobuf bodies, receive packets as byte arrays at listener 4, and the
-- asynchronous connect with its callback.
local eq, fails = test.eq, test.fails
local server = test.server

local function bytes(text)
  local out = {}
  for i = 1, #text do out[i] = string.byte(text, i) end
  return table.concat(out, ' ')
end

-- Sends go out when the manager's frame hook flushes its store.
local function waitReceived(n)
  return test.until_(function() return #server.received() >= n end)
end

-- Connects and waits until the server has accepted, so that what the server
-- sends goes to this connection.
local function connect(m)
  local before = server.clients()
  eq(m:createSocket('127.0.0.1', server.port()), true)
  assert(test.until_(function() return server.clients() > before end), 'accepted')
end

local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end

return {
  {'connect, then a header-only message and two protobuf messages in call order', function()
    local m = cc.MsgManager:getInstance()
    eq(m:createSocket('127.0.0.1', server.port()), true)
    eq(m:checkSocket(), false, 'open')
    m:getSendByteArray()
    m:sendMessage(11, 2)
    eq(waitReceived(8), true)
    eq(bytes(server.received()), bytes(u16(6) .. u16(5) .. u16(11) .. u16(2)), 'length 6, type 5, id, extra')

    local pb = require 'protobuf.c'
    assert(pb.register(test.descriptorSet()))
    local body = assert(pb.encode('msg.LoginCheckReq', {svrIndex = 3, accountId = 'hero', token = ''}))
    for i = 1, 2 do
      local a = m:getSendByteArray()
      eq(a:getBytesLen(), 0, 'the send array comes emptied')
      a:writeStringByLen(body, #body)
      m:sendPbMessage(300 + i, 0)
    end
    eq(waitReceived(8 + 2 * (8 + #body)), true)
    local all = server.received()
    local first = string.sub(all, 9, 16 + #body)
    eq(bytes(string.sub(first, 1, 8)), bytes(u16(#body + 6) .. u16(3) .. u16(301) .. u16(0)))
    local back = assert(pb.decode('msg.LoginCheckReq', string.sub(first, 9)))
    eq(back.svrIndex, 3)
    eq(back.accountId, 'hero')
    eq(bytes(string.sub(all, 17 + #body, 24 + #body)), bytes(u16(#body + 6) .. u16(3) .. u16(302) .. u16(0)))
    m:destroySocket()
  end},

  {'packets reach listener 4 as the manager array, positioned at their start', function()
    local got = {}
    function onPacket(connection, packet)
      eq(tolua.type(packet), 'MyByteArray')
      local length, _, id = packet:readInt(), packet:readUShort(), packet:readUShort()
      packet:readUShort()
      packet:readInt()
      got[#got + 1] = {connection = connection, length = length, id = id,
                       body = packet:readStringByLen(packet:getBytesAvailable())}
    end
    cc.LuaObjectBridge:addLuaEventListener(4, 'onPacket')
    local m = cc.MsgManager:getInstance()
    connect(m)
    server.send(server.frame(700, 'a\0b') .. server.frame(701, ''))
    assert(test.until_(function() return #got == 2 end), 'two packets within the frames')
    eq(got[1].connection, 0)
    eq(got[1].id, 700)
    eq(got[1].length, 13)
    eq(got[1].body, 'a\0b', 'zero bytes kept')
    eq(got[2].id, 701)
    eq(got[2].body, '')
    m:destroySocket()
  end},

  {'a refused connect answers false; a lost server reaches listener 3', function()
    local m = cc.MsgManager:getInstance()
    eq(m:createSocket('127.0.0.1', 1), false)
    eq(m:createSocket('no-such-host.invalid', server.port()), false)
    lost = {}
    function onLost(code, connection) lost[#lost + 1] = connection end
    cc.LuaObjectBridge:addLuaEventListener(3, 'onLost')
    connect(m)
    server.close()
    assert(test.until_(function() return #lost > 0 end), 'the loss is reported')
    eq(lost[1], 0)
    m:destroySocket()
  end},

  {'connectSocketAsync calls back with the outcome on a later frame; a second one is refused', function()
    local m = cc.MsgManager:getInstance()
    eq(fails(m.connectSocketAsync, m, '127.0.0.1', server.port(), true),
       "'connectSocketAsync' function of MsgManager has wrong number of arguments: 3, was expecting 4\n")
    local clientsBefore = server.clients()
    local outcomes = {}
    local result = {m:connectSocketAsync('127.0.0.1', server.port() + 65536, 0, function(ok)
      outcomes[#outcomes + 1] = 'first ' .. tostring(ok)
    end)}
    eq(#result, 0, 'no value is returned')
    m:connectSocketAsync('127.0.0.1', server.port(), true, function(ok) outcomes[#outcomes + 1] = 'second ' .. tostring(ok) end)
    eq(#outcomes, 0, 'nothing before a frame')
    assert(test.until_(function() return #outcomes == 2 end), 'both answered')
    table.sort(outcomes)
    eq(table.concat(outcomes, ';'), 'first true;second false')
    assert(test.until_(function() return server.clients() == clientsBefore + 1 end), 'the port kept its low 16 bits')
    m:destroySocket()
  end},
}
