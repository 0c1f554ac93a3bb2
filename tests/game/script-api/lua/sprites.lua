-- The root sprite classes: construction, the shared rows reached through the
-- base, optional arguments and the part accessors.
local eq, fails = test.eq, test.fails

local function thing(kind)
  local d = cc.SvrerData:new()
  d:setNetValue(0, 'p1')
  d:setNetValue(2, kind or 500)
  d:setNetValue(10, 3)
  d:setNetValue(11, 4)
  return cc.SpriteThing:new(d), d
end

return {
  {'construction and its errors', function()
    local base = cc.SpriteBase:new(nil)
    eq(tolua.type(base), 'SpriteBase')
    eq(base:getType(), 0)
    local p = base:getLogicPosition()
    eq(p.x .. ',' .. p.y, '0,0')
    eq(base:getSprite(), nil)
    eq(base:NetAttr(5), nil)
    eq(fails(cc.SpriteBase.new, cc.SpriteBase), 'SpriteBase:SpriteBase has wrong number of arguments: 0, was expecting 1 \n')
    eq(fails(cc.SpriteThing.new, cc.SpriteThing, 5), "invalid arguments in function 'lua_e2d_tervault_SpriteThing_constructor'")
  end},

  {'a thing answers the base rows under its own type', function()
    local t, d = thing(500)
    eq(tolua.type(t), 'SpriteThing')
    eq(t:getType(), 500, 'through SpriteBase')
    eq(t:getThingSvrData(), d)
    eq(t:NetAttr(0), 'p1')
    eq(t:NetAttr(77), nil)
    eq(t:isAttached(), false)
  end},

  {'unsigned indexes and values: negative ones read as 0', function()
    local t = thing()
    local cases = {
      -- setter, value given, getter, value read
      {function() t:setPAttr(-1, 9) end, function() return t:PAttr(0) end, 9},
      {function() t:addPAttr(-2, 1) end, function() return t:PAttr(-7) end, 10},
      {function() t:setPAttr(50, 3) end, function() return t:PAttr(50) end, 0},
      {function() t:setClothTexture(65536, nil) end, function() return t:getClothTexture(65536) end, nil},
    }
    for i, case in ipairs(cases) do
      case[1]()
      eq(case[2](), case[3], 'case ' .. i)
    end
    eq(t:conNumAction(0, -1), t:conNumAction(0, 0), 'value -1 reads 0')
    eq(fails(t.setLogicPos, t, 'x', 1), "invalid arguments in function 'lua_e2d_tervault_SpriteThing_setLogicPos'")
    eq(fails(t.attach, t, cc.Node:create()), "invalid arguments in function 'lua_e2d_tervault_SpriteThing_attach'")
    -- Values the native operation does not take are still read by their words.
    eq(fails(t.notifyInjury, t, 5, {}, ''), "invalid arguments in function 'lua_e2d_tervault_SpriteThing_notifyInjury'")
    eq(fails(t.notifyJump, t, 1), 'SpriteThing:notifyJump has wrong number of arguments: 1, was expecting 2 \n')
    eq(t:notifyRecovery(-4), t)
  end},

  {'counts with optional arguments name the least count', function()
    local t = thing()
    local cases = {
      {function() t:updateName(true, false) end, 'SpriteThing:updateName has wrong number of arguments: 2, was expecting 0 \n'},
      {function() t:addEffect('e', 1, 2, {x = 0, y = 0}, 0, false, false, 0, 0, 9) end,
       'SpriteThing:addEffect has wrong number of arguments: 10, was expecting 3 \n'},
      {function() t:notifyUseSkill(1, 2) end, 'SpriteThing:notifyUseSkill has wrong number of arguments: 2, was expecting 3 \n'},
      {function() t:setVisible() end, 'SpriteThing:setVisible has wrong number of arguments: 0, was expecting 1 \n'},
      {function() t:showBloodBar(1, false, 3) end, 'SpriteThing:showBloodBar has wrong number of arguments: 3, was expecting 0 \n'},
      {function() cc.SpriteBase.updateName(t, 1, 2) end, 'SpriteBase:updateName has wrong number of arguments: 2, was expecting 0 \n'},
    }
    for i, case in ipairs(cases) do eq(fails(case[1]), case[2], 'case ' .. i) end
    eq(fails(t.showBloodBar, t, 'x'), "invalid arguments in function 'lua_e2d_tervault_SpriteThing_showBloodBar'")
  end},

  {'attribute slots 0 .. 49', function()
    local t = thing()
    t:setPAttr(3, 7):addPAttr(3, 2)
    eq(t:PAttr(3), 9)
    t:setPAttr(50, 5)
    eq(t:PAttr(50), 0)
  end},

  {'part accessors stop at part 4', function()
    local t = thing()
    for _, part in ipairs({0, 4, 5, 70000}) do
      eq(t:getClothTexture(part), nil, 'texture of part ' .. part)
      eq(t:getDressFrame(part), nil, 'frames of part ' .. part)
      eq(t:getclothSprite(part), nil, 'sprite of part ' .. part)
    end
    eq(t:getEffect('none'), nil)
    eq(t:isEffect('none'), false)
  end},

  {'a thing attached to a layer shows its sprite', function()
    local t = thing()
    local layer = cc.Layer:create()
    t:attach(layer)
    eq(t:isAttached(), true)
    local node = t:getSprite()
    assert(node ~= nil, 'the thing has its root node')
    eq(node:getParent(), layer)
    t:setColor({r = 255, g = 0, b = 0}):setColor()
    t:detach()
    eq(t:isAttached(), false)
  end},
}
