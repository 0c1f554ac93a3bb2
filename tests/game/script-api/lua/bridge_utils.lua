-- The script bridge's listener table and typed calls, the game utilities and
-- Base64.
local eq, fails = test.eq, test.fails
local Bridge, Utils, B64 = cc.LuaObjectBridge, cc.GameUtils, cc.DataBase64

return {
  {'listener ids 0 .. 52 register; others are ignored', function()
    Bridge:addLuaEventListener(3, 'onLost')
    eq(Bridge:isLuaEventListener(3), true)
    Bridge:remLuaEventListener(3)
    eq(Bridge:isLuaEventListener(3), false)
    for _, id in ipairs({53, -1}) do
      Bridge:addLuaEventListener(id, 'onLost')
      eq(Bridge:isLuaEventListener(id), false, 'id ' .. id)
    end
    Bridge:remLuaEventListener(-1)
  end},

  {'a socket error reaches listener 3 while it is registered', function()
    local calls = {}
    function onLost(code, connection, zero) calls[#calls + 1] = table.concat({code, connection, zero}, ',') end
    Bridge:addLuaEventListener(3, 'onLost')
    cc.MsgManager:getInstance():onSocketError(7)
    Bridge:remLuaEventListener(3)
    cc.MsgManager:getInstance():onSocketError(8)
    eq(table.concat(calls, ';'), '7,0,0')
  end},

  {'typed calls pass what their letters say and return the first result', function()
    function record(...) last = {...}; return select('#', ...) end
    function yes() return true end
    function tbl() return {} end
    local cases = {
      {function() return Bridge:doLuaBy3Int('record', 1) end, 3, '1,0,0'},
      {function() return Bridge:doLuaBy3String('record', 'a', '', 'c') end, 2, 'a,c'},
      {function() return Bridge:doLuaByS2Int('record', '', 4, 5) end, 3, ',4,5'},
      {function() return Bridge:doLuaBySDD('record', 's', 1.5, 2) end, 3, 's,1.5,2'},
      {function() return Bridge:doLuaByIOSS('record', 9) end, 1, '9'},
      {function() return Bridge:doLuaByIVSS('record', 6) end, 1, '6'},
      {function() return Bridge:doLuaBy5IntVSS('record', 1, 2, 3, 4, 5) end, 5, '1,2,3,4,5'},
    }
    for i, case in ipairs(cases) do
      last = nil
      eq(case[1](), case[2], 'result of case ' .. i)
      local parts = {}
      for j, v in ipairs(last) do parts[j] = tostring(v) end
      eq(table.concat(parts, ','), case[3], 'arguments of case ' .. i)
    end
    eq(Bridge:doLuaBy3Int('yes', 0), 1, 'true counts 1')
    eq(Bridge:doLuaBy3Int('tbl', 0), 0, 'a table counts 0')
    eq(Bridge:doLuaBy3Int('noSuchFunction', 0), 0)
  end},

  {'an object passes under its type name', function()
    function takeNode(i, node) seenNode = node; return i end
    local node = cc.Node:create()
    eq(Bridge:doLuaByIOSS('takeNode', 4, node, 'cc.Node'), 4)
    eq(seenNode, node)
    seenNode = nil
    Bridge:doLuaByIOSS('takeNode', 4, node, '')
    eq(seenNode, nil, 'no type name: no object')
  end},

  {'forms with a plain object cannot be called from scripts', function()
    local cases = {
      {'doLuaByIVSS', {'record', 1, 2}}, {'doLuaBy5IntVSS', {'record', 1, 2, 3, 4, 5, 6}},
      {'doLuaByVSVSS', {'record', 1, 't'}},
    }
    for _, case in ipairs(cases) do
      eq(fails(Bridge[case[1]], Bridge, unpack(case[2])),
         "invalid arguments in function 'lua_e2d_tervault_LuaObjectBridge_" .. case[1] .. "'")
    end
    eq(fails(Bridge.doLuaByIVSS, Bridge, 'record'),
       'LuaObjectBridge:doLuaByIVSS has wrong number of arguments: 1, was expecting 2\n ')
  end},

  {'globals and table entries are read as numbers or strings', function()
    someNumber, someText, someTable = 5, 'x', {k = 'v', n = 2, f = {}}
    eq(Bridge:getGlobalValue('someNumber'), 5)
    eq(Bridge:getGlobalValue('someText'), 'x')
    eq(Bridge:getGlobalValue('someTable'), nil)
    eq(Bridge:getTableValue('someTable', 'k'), 'v')
    eq(Bridge:getTableValue('someTable', 'f'), nil)
    eq(Bridge:getTableValue('missingTable', 'k'), nil)
  end},

  {'numbers and texts', function()
    local cases = {
      {'string2Int', {' -42abc'}, -42}, {'string2Int', {'abc'}, 0}, {'int2String', {-7}, '-7'},
      {'clearNumStr', {'a1b22c'}, 'abc'}, {'getUtf8StrLen', {'h\195\169llo'}, 5},
    }
    for _, case in ipairs(cases) do
      eq(Utils[case[1]](Utils, unpack(case[2])), case[3], case[1])
    end
    local pieces = Utils:stringSplit('a,,b', 44)
    eq(#pieces .. ':' .. table.concat(pieces, '|'), '3:a||b')
    pieces = Utils:stringSplit('', 44)
    eq(#pieces .. ':' .. pieces[1], '1:')
  end},

  {'directions and angles', function()
    local function v(x, y) return {x = x, y = y} end
    local cases = {
      {'getLogicPosDir', v(5, 5), v(8, 6), 2}, {'getLogicPosDir', v(5, 5), v(5, 4), 0},
      {'getLogicPosDir', v(5, 5), v(4, 6), 5}, {'getLogicPosDir', v(5, 5), v(5, 5), 0},
      {'getPixesPosDir', v(0, 0), v(0, 10), 0}, {'getPixesPosDir', v(0, 0), v(10, 0), 2},
      {'getPixesPosDir', v(1, 1), v(1, 1), 4},
      {'getAngle', v(0, 0), v(10, 0), 360}, {'getAngle', v(0, 0), v(0, 10), 90}, {'getAngle', v(0, 0), v(-10, 0), 180},
    }
    for _, case in ipairs(cases) do
      test.near(Utils[case[1]](Utils, case[2], case[3]), case[4], 1e-4,
                case[1] .. ' to ' .. case[3].x .. ',' .. case[3].y)
    end
  end},

  {'colours from numbers and hex text', function()
    local function rgb(c) return table.concat({c.r, c.g, c.b, c.a}, ',') end
    local cases = {
      {'getColor3', 255, '0,0,255'}, {'getColor3', 16711680, '255,0,0'}, {'getColor3', 65280, '0,0,0'},
      {'getColor4', 16777215, '255,255,255,0'}, {'getColorByHex', '0xFF8000', '255,128,0'},
      {'getColorByHex', 'FF8000x', '255,255,255'},
    }
    for _, case in ipairs(cases) do
      eq(rgb(Utils[case[1]](Utils, case[2])), case[3], case[1] .. ' ' .. case[2])
    end
  end},

  {'the key-value store in memory', function()
    Utils:initLocalStorage()
    Utils:setLocalStorageItem('k', 'v')
    eq(Utils:getLocalStorageItem('k'), 'v')
    Utils:removeLocalStorageItem('k')
    eq(Utils:getLocalStorageItem('k'), '')
    Utils:setLocalStorageItem('a', '1')
    Utils:clearLocalStorage()
    eq(Utils:getLocalStorageItem('a'), '')
    Utils:freeLocalStorage()
  end},

  {'a sprite from Base64 image data, nil for other text', function()
    eq(Utils:createSpriteFromBase64('not an image'), nil)
    local f = io.open(cc.FileUtils:getInstance():fullPathForFilename('atlas.png'), 'rb')
    local png = f:read('*a')
    f:close()
    local sprite = Utils:createSpriteFromBase64(B64:EncodeData(png))
    eq(tolua.type(sprite), 'cc.Sprite')
    eq(sprite:getContentSize().width, 16)
  end},

  {'Base64: standard encoding, decoding stops at the first foreign character', function()
    local encode = {{'abc', 'YWJj'}, {'ab', 'YWI='}, {'a', 'YQ=='}, {'', ''}, {'\0\255\0', 'AP8A'}}
    for _, case in ipairs(encode) do
      eq(B64:EncodeData(case[1]), case[2], 'encode ' .. case[2])
    end
    local decode = {
      {'YWI=', 'ab'}, {'YWJj\nYWJj', 'abc'}, {' YWJj', ''}, {'YWJjZA', 'abcd'}, {'YWJjZ', 'abc'},
      {'YW=Jj', 'a'}, {'YWJj*YQ==', 'abc'},
    }
    for _, case in ipairs(decode) do
      eq(B64:DecodeData(case[1]), case[2], 'decode ' .. case[1])
    end
    for n = 0, 5 do
      local bytes = string.sub('\0\1\2\0\255\0', 1, n)
      eq(B64:DecodeData(B64:EncodeData(bytes)), bytes, 'round trip of ' .. n .. ' bytes')
    end
  end},
}
