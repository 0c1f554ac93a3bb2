-- Registration of the game classes and the conventions every wrapper keeps:
-- argument counts, type-word conversions, errors and result pushes.
local eq, fails = test.eq, test.fails

return {
  {'classes sit in cc under bare names, in their bases', function()
    for _, name in ipairs({'ProcMsgMgr', 'AnimationManager', 'ConfigManager', 'SpriteThingEffect', 'FrameData',
                           'SpriteBase', 'SpriteThing', 'SpriteMainPlayer', 'LuaObjectBridge', 'SpriteTrap',
                           'AstarPath', 'SvrerData', 'MyByteArray', 'SpriteManager', 'SceneGame',
                           'SpriteEffectShader', 'CacheMgr', 'DataBase64', 'SpriteFollow', 'DownloaderManager',
                           'GameUtils', 'SpriteMonster', 'ActionData', 'SpriteItem', 'MapBackgroundLayer',
                           'MsgManager'}) do
      eq(type(cc[name]), 'table', name)
      eq(debug.getregistry()[name], cc[name], name .. ' is its own metatable')
    end
    eq(cc['cc.SvrerData'], nil, 'no prefixed name')
    eq(getmetatable(cc.SceneGame), debug.getregistry()['cc.Scene'], 'SceneGame derives from cc.Scene')
    eq(getmetatable(cc.SpriteMonster), cc.SpriteThing, 'SpriteMonster derives from SpriteThing')
  end},

  {'wrong counts name the function, the count given and the least taken', function()
    local data = cc.SvrerData:new()
    local cases = {
      {function() cc.SvrerData:create(1) end, 'SvrerData:create has wrong number of arguments: 1, was expecting 0\n '},
      {function() data:NetAttr() end, 'SvrerData:NetAttr has wrong number of arguments: 0, was expecting 1 \n'},
      {function() data:NetAttr(1, 2) end, 'SvrerData:NetAttr has wrong number of arguments: 2, was expecting 1 \n'},
      {function() cc.SvrerData:new(5) end, 'SvrerData:SvrerData has wrong number of arguments: 1, was expecting 0 \n'},
      {function() cc.ProcMsgMgr:getInstance():getAroundSprites(1) end,
       'ProcMsgMgr:getAroundSprites has wrong number of arguments: 1, was expecting 2 \n'},
    }
    for i, case in ipairs(cases) do
      eq(fails(case[1]), case[2], 'case ' .. i)
    end
  end},

  {'int arguments clamp and truncate; other values are refused', function()
    local a = cc.MyByteArray:create(64)
    local cases = {
      {'12', 12}, {3.9, 3}, {-3.9, -3}, {2147483648, -2147483648}, {3000000000, 2147483647},
      {-5e9, -2147483648}, {0, 0},
    }
    for _, case in ipairs(cases) do
      a:clean():writeInt(case[1]):setPos(0)
      eq(a:readInt(), case[2], 'writeInt(' .. tostring(case[1]) .. ')')
    end
    for _, bad in ipairs({'x', {}, true}) do
      eq(fails(a.writeInt, a, bad), "invalid arguments in function 'lua_e2d_tervault_MyByteArray_writeInt'")
    end
    eq(fails(a.writeInt, a, nil), "invalid arguments in function 'lua_e2d_tervault_MyByteArray_writeInt'")
  end},

  {'narrow integer words keep the low bits of the clamped int', function()
    local a = cc.MyByteArray:create(64)
    local cases = {
      {'writeUInt', 'readUInt', -1, 0}, {'writeUInt', 'readUInt', 5e9, 4294967295},
      {'writeUShort', 'readUShort', 70000, 4464}, {'writeShort', 'readShort', 40000, -25536},
      {'writeUByte', 'readUByte', 300, 44}, {'writeByte', 'readMyBytes', 200, -56},
    }
    for _, case in ipairs(cases) do
      a:clean()
      a[case[1]](a, case[3])
      a:setPos(0)
      eq(a[case[2]](a), case[4], case[1] .. '(' .. case[3] .. ')')
    end
  end},

  {'bool, string, Vec2 and Value arguments', function()
    local store = cc.ProcMsgMgr:new()
    -- bool: nil is false; numbers and strings are refused.
    store:setMessageListen(5, nil)
    for _, bad in ipairs({0, 1, 'true'}) do
      eq(fails(store.setMessageListen, store, 5, bad),
         "invalid arguments in function 'lua_e2d_tervault_ProcMsgMgr_setMessageListen'")
    end
    -- string: nil is empty, a number its text, a table refused.
    local a = cc.MyByteArray:create(32)
    a:writeString(12):writeString(nil):setPos(0)
    eq(a:readString(), '12')
    eq(a:readString(), '')
    eq(fails(a.writeStringByLen, a, {}, 3), "invalid arguments in function 'lua_e2d_tervault_MyByteArray_writeStringByLen'")
    -- Vec2: missing fields are 0; a number is refused.
    eq(cc.GameUtils:getAngle({x = 0, y = 0}, {x = 3}), 360)
    eq(fails(cc.GameUtils.getAngle, cc.GameUtils, 1, {x = 1}),
       "invalid arguments in function 'lua_e2d_tervault_GameUtils_getAngle'")
    -- Value: an empty value comes back as nil.
    local data = cc.SvrerData:new()
    data:setNetValue(7, nil)
    eq(data:NetAttr(7), nil)
  end},

  {'object arguments take nil, the class or a derived class', function()
    local store = cc.ProcMsgMgr:new()
    local data = cc.SvrerData:new()
    eq(store:isSpriteNear2Player(data, nil), false)
    eq(fails(store.isSpriteNear2Player, store, cc.MyByteArray:create(1), data),
       "invalid arguments in function 'lua_e2d_tervault_ProcMsgMgr_isSpriteNear2Player'")
  end},

  {'argument 1 must be an object of the class', function()
    local a = cc.MyByteArray:create(8)
    local data = cc.SvrerData:new()
    eq(fails(a.readInt, data), "invalid 'self' in function 'lua_e2d_tervault_MyByteArray_readInt'")
    eq(fails(a.readInt, nil), "invalid 'self' in function 'lua_e2d_tervault_MyByteArray_readInt'")
    eq(fails(a.readInt, {}), "invalid 'self' in function 'lua_e2d_tervault_MyByteArray_readInt'")
  end},

  {'methods without a result return their object; statics their class', function()
    local a = cc.MyByteArray:create(16)
    eq(a:writeInt(1), a)
    a:clean():writeInt(7):writeInt(9):setPos(0)
    eq(a:readInt() * 100 + a:readInt(), 709)
    eq(cc.MsgManager:setParseMsgLimitTime(-100), cc.MsgManager)
  end},

  {'one native object keeps one script value while it is held', function()
    local store = cc.ProcMsgMgr:getInstance()
    eq(store, cc.ProcMsgMgr:getInstance())
    local send = cc.MsgManager:getInstance():getSendByteArray()
    eq(send, cc.MsgManager:getInstance():getSendByteArray())
  end},

  {'an attribute table deleted by the store leaves its script value empty', function()
    local store = cc.ProcMsgMgr:getInstance()
    local data = cc.SvrerData:new()
    data:setNetValue(0, 'e1')
    store:addSprite(data, 'e1')
    eq(store:getSvrDataById('e1'), data)
    store:removeSpriteById('e1')
    eq(store:getSvrDataById('e1'), nil)
    eq(fails(data.NetAttr, data, 0), "invalid 'self' in function 'lua_e2d_tervault_SvrerData_NetAttr'")
    collectgarbage()
  end},
}
