-- The world-state store and the attribute tables of its entities.
local eq, fails = test.eq, test.fails

-- An entity: id, type and cell, plus extra keys.
local function entity(id, kind, x, y, extra)
  local d = cc.SvrerData:create()
  d:setNetValue(0, id)
  d:setNetValue(2, kind)
  d:setNetValue(10, x)
  d:setNetValue(11, y)
  for key, value in pairs(extra or {}) do d:setNetValue(key, value) end
  return d
end

local function sorted(list)
  table.sort(list)
  return table.concat(list, ',')
end

return {
  {'attribute tables keep any value under any 16-bit key', function()
    local d = cc.SvrerData:new()
    eq(d:NetAttr(3), nil, 'never set')
    local cases = {{1, 'text'}, {14, 250}, {27, true}, {1000, 'high'}, {20000, 4.5}}
    for _, case in ipairs(cases) do
      d:setNetValue(case[1], case[2])
      eq(d:NetAttr(case[1]), case[2], 'key ' .. case[1])
    end
    local t = {1, 2}
    d:setNetValue(5, t)
    eq(d:NetAttr(5)[2], 2, 'a list value')
    d:setNetValue(14, nil)
    eq(d:NetAttr(14), nil, 'nil stores an empty value')
  end},

  {'entities enter, are found and leave', function()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    store:addSprite(entity('n1', 500, 4, 4, {[1] = 't1', [42] = 'Guard'}), 'n1')
    store:addSprite(entity('m1', 502, 4, 4, {[14] = 10}), 'm1')
    store:addSprite(entity('m2', 502, 5, 4, {[14] = 0}), 'm2')
    eq(store:getSvrDataById('n1'):NetAttr(42), 'Guard')
    eq(store:getSpriteByTempId('t1'):NetAttr(0), 'n1')
    eq(store:findSpriteByName('Guard'):NetAttr(0), 'n1')
    eq(store:findSpriteByName('Nobody'), nil)
    eq(store:getSvrDataById('missing'), nil)
    store:removeSpriteById('n1')
    eq(store:getSvrDataById('n1'), nil)
    store:removeAllSprites(0)
    eq(store:getSvrDataById('m1'), nil)
  end},

  {'cell queries with their defaults', function()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    store:addSprite(entity('a', 502, 3, 3, {[14] = 5}), 'a')
    store:addSprite(entity('b', 502, 3, 3, {[14] = 0}), 'b')
    store:addSprite(entity('c', 500, 3, 3), 'c')
    store:addSprite(entity('d', 500, 4, 3), 'd')
    eq(sorted(store:getAroundSprites(3, 3)), 'a,c', 'that very cell, living monsters only')
    eq(sorted(store:getAroundSprites(3, 3, 0, 2)), 'a,c,d', 'range 2')
    eq(sorted(store:getAroundSprites(3, 3, 0, 1, false)), 'a,b,c', 'the dead monster too')
    eq(sorted(store:getAroundSprites(3, 3, 500)), 'c', 'one type')
    eq(#store:getAroundSprites(9, 9), 0, 'nothing there: an empty table')
    eq(store:checkSpriteAtPos(9, 9), false)
  end},

  {'unsigned cells and types clamp: negative values read as 0', function()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    store:addSprite(entity('o', 500, 0, 0), 'o')
    store:addSprite(entity('p', 502, 0, 0, {[14] = 3}), 'p')
    local cases = {
      {function() return store:getAroundSprites(-4, -1) end, 'o,p', 'cell (0, 0)'},
      {function() return store:getAroundSprites(0, 0, -500) end, 'o,p', 'type 0: every type'},
      {function() return store:getSpriteAtPos(-1, -2, 500) end, 'o', 'one type at (0, 0)'},
      {function() return store:getNearSprite(-9) end, 'o,p', 'every type'},
      {function() return store:getSectorSprites(-1, -1, -1, 1, 0, 0, true) end, 'o,p', 'sector at (0, 0)'},
    }
    for _, case in ipairs(cases) do
      eq(sorted(case[1]()), case[2], case[3])
    end
    eq(store:checkSpriteAtPos(-1, -1), true)
    eq(fails(store.getAroundSprites, store, {}, 0),
       "invalid arguments in function 'lua_e2d_tervault_ProcMsgMgr_getAroundSprites'")
  end},

  {'a packet to parse must be an array', function()
    local store = cc.ProcMsgMgr:getInstance()
    eq(fails(store.parseSvrMsg, store, nil, false),
       "invalid arguments in function 'lua_e2d_tervault_ProcMsgMgr_parseSvrMsg'")
    eq(fails(store.parseSvrMsg, store, cc.MyByteArray:create(4), 1),
       "invalid arguments in function 'lua_e2d_tervault_ProcMsgMgr_parseSvrMsg'")
  end},

  {'created tables and arrays belong to their script values until handed over', function()
    eq(cc.MyByteArray:create(-1), nil, 'a negative capacity')
    for i = 1, 20 do
      cc.SvrerData:create():setNetValue(0, 'x' .. i)
      cc.MyByteArray:create(16):writeInt(i)
    end
    collectgarbage()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    local kept = cc.SvrerData:create()
    kept:setNetValue(0, 'kept')
    store:addSprite(kept, 'kept')
    kept = nil
    collectgarbage()
    eq(store:getSvrDataById('kept'):NetAttr(0), 'kept', 'the store owns it now')
  end},

  {'positions without a map are (0, 0); map status is empty', function()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    local p = store:logicPos2PixesPos(3, 4)
    eq(p.x + p.y, 0)
    eq(store:getMap(), nil)
    eq(store:getMainPlayer(), nil)
    eq(store:checkMapStatus('m', 1), false)
    eq(next(store:getMapStatus('m', 1)), nil)
  end},

  {'the first player after a reset is the main player', function()
    local store = cc.ProcMsgMgr:getInstance()
    store:initClient()
    local me = cc.SvrerData:new()
    me:setNetValue(0, 'me')
    me:setNetValue(2, 999)
    store:addPlayer(me, 'me')
    eq(store:getMainPlayer(), me)
    eq(store:getMainPlayer():NetAttr(0), 'me')
    collectgarbage() -- the store owns it now: collecting the value must not free it
    eq(store:getSvrDataById('me'):NetAttr(2), 999)
  end},

  {'parseSvrMsg hands an unconsumed packet to listener 4 with the connection index', function()
    local seen = {}
    function onGamePacket(connection, packet)
      seen[#seen + 1] = {connection, packet:readInt(), packet:getBytesAvailable()}
    end
    cc.LuaObjectBridge:addLuaEventListener(4, 'onGamePacket')
    local a = cc.MyByteArray:create(64)
    a:writeInt(12):writeUShort(0):writeUShort(700):writeUShort(0):writeInt(0):writeShort(42):setPos(0)
    cc.ProcMsgMgr:getInstance():parseSvrMsg(a, true)
    eq(#seen, 1)
    eq(seen[1][1], 1, 'connection index')
    eq(seen[1][2], 12, 'the packet from its start')
    cc.LuaObjectBridge:remLuaEventListener(4)
  end},
}
