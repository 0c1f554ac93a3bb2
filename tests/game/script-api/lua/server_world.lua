-- The world driven by the server: a script creates entities from packets it
-- reads, the native dispatch moves them, and the main player's moves go out.
local eq = test.eq
local server = test.server

local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end

local function openWorld()
  local rows = {}
  for _ = 1, 12 do rows[#rows + 1] = '............' end
  test.writeMap('field', rows)
  local manager = cc.SpriteManager:getInstance()
  -- The manager does not keep its layer alive; the scene would.
  worldLayer = cc.Layer:create()
  worldLayer:retain()
  manager:attach(worldLayer)
  local m = cc.MsgManager:getInstance()
  local before = server.clients()
  assert(m:createSocket('127.0.0.1', server.port()), 'connected')
  assert(test.until_(function() return server.clients() > before end), 'accepted')
  cc.ProcMsgMgr:getInstance():doChangeMap('m1', 'Field', 'field', 1, 1, 4)
  return m, manager
end

return {
  {'entities made from packets move by the server', function()
    local m, manager = openWorld()
    local store = cc.ProcMsgMgr:getInstance()
    -- Message 900: id, then type, x and y as u16.
    function onWorldPacket(connection, packet)
      packet:setPos(packet:getBytesPos() + 14)
      local id = packet:readString()
      local d = cc.SvrerData:create()
      d:setNetValue(0, id)
      d:setNetValue(2, packet:readUShort())
      d:setNetValue(10, packet:readUShort())
      d:setNetValue(11, packet:readUShort())
      store:addSprite(d, id)
    end
    cc.LuaObjectBridge:addLuaEventListener(4, 'onWorldPacket')
    server.send(server.frame(900, 'w1\0' .. u16(501) .. u16(3) .. u16(4)))
    assert(test.until_(function() return manager:getThingById('w1') ~= nil end), 'the sprite was created')
    local walker = manager:getThingById('w1')
    eq(walker:getLogicX() .. ',' .. walker:getLogicY(), '3,4')
    -- The move message (184) is handled natively: id, direction, x, y.
    server.send(server.frame(184, 'w1\0' .. string.char(2) .. u16(7) .. u16(9) .. '\0'))
    assert(test.until_(function() return walker:NetAttr(10) == 7 end), 'the move reached the entity')
    eq(walker:NetAttr(11), 9)
    eq(walker:getThingSvrData():NetAttr(10), 7)
    m:destroySocket()
    manager:detach()
    worldLayer:release()
  end},

  {'the main player moves and the move is sent', function()
    local m, manager = openWorld()
    local store = cc.ProcMsgMgr:getInstance()
    local me = cc.SvrerData:create()
    me:setNetValue(0, 'me')
    me:setNetValue(2, 999)
    me:setNetValue(10, 1)
    me:setNetValue(11, 1)
    store:addPlayer(me, 'me')
    eq(store:getMainPlayer(), me)
    local sent = #server.received()
    store:sendPlayerMove(2, 4, 5, 6)
    assert(test.until_(function() return #server.received() > sent end), 'the move went out')
    local packet = string.sub(server.received(), sent + 1)
    eq(string.sub(packet, 3, 6), u16(5) .. u16(186), 'type 5, message 186 (stop)')
    eq(string.sub(packet, 9), 'm1\0' .. string.char(4) .. u16(5) .. u16(6) .. string.char(2))
    eq(me:NetAttr(10) .. ',' .. me:NetAttr(11), '5,6')
    m:destroySocket()
    manager:detach()
    worldLayer:release()
  end},
}
