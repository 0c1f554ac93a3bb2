-- The sprite kinds: construction, lookups under the dynamic class, the main
-- player's own rows, items, traps and skills.
local eq, fails = test.eq, test.fails

local function data(id, kind, x, y)
  local d = cc.SvrerData:create()
  d:setNetValue(0, id)
  d:setNetValue(2, kind)
  d:setNetValue(10, x or 2)
  d:setNetValue(11, y or 2)
  return d
end

local function world()
  local rows = {}
  for _ = 1, 10 do rows[#rows + 1] = '..........' end
  test.writeMap('kinds', rows)
  local manager = cc.SpriteManager:getInstance()
  kindsLayer = cc.Layer:create()
  kindsLayer:retain()
  manager:attach(kindsLayer)
  local store = cc.ProcMsgMgr:getInstance()
  store:initClient()
  store:doChangeMap('m1', 'Kinds', 'kinds', 1, 1, 4)
  return manager, store
end

local function leave(manager)
  manager:removeAllThings()
  manager:detach()
  kindsLayer:release()
end

return {
  {'each kind is made by new with one attribute table', function()
    for _, name in ipairs({'SpriteMonster', 'SpriteFollow', 'SpriteMainPlayer', 'SpriteTrap', 'SpriteItem'}) do
      local s = cc[name]:new(data('x', 0))
      eq(tolua.type(s), name)
      eq(fails(cc[name].new, cc[name]), name .. ':' .. name .. ' has wrong number of arguments: 0, was expecting 1 \n')
    end
  end},

  {'lookups give the dynamic class', function()
    local manager, store = world()
    store:addPlayer(data('me', 999), 'me')
    store:addSprite(data('t1', 506, 4, 4), 't1')
    store:addSprite(data('m1', 502, 5, 5), 'm1')
    store:addSprite(data('i1', 503, 6, 6), 'i1')
    eq(tolua.type(manager:getThingById('me')), 'SpriteMainPlayer')
    eq(tolua.type(manager:getThingBaseById('me')), 'SpriteMainPlayer')
    eq(manager:getPlayerSprite(), manager:getThingById('me'))
    eq(manager:getThingById('t1'), nil, 'a trap is no living thing')
    eq(tolua.type(manager:getThingBaseById('t1')), 'SpriteTrap')
    eq(manager:getSpriteTrapById('t1'), manager:getThingBaseById('t1'))
    eq(manager:getSpriteTrapById('m1'), nil)
    eq(tolua.type(manager:getThingBaseById('m1')), 'SpriteMonster')
    eq(tolua.type(manager:getThingBaseById('i1')), 'SpriteItem')
    eq(manager:getFollowerById('m1'), nil)
    leave(manager)
  end},

  {'the main player: optional arguments and count errors', function()
    local manager, store = world()
    store:addPlayer(data('me', 999, 3, 3), 'me')
    local me = manager:getPlayerSprite()
    eq(me:isAutoMove(), false)
    eq(me:isMousDownMove(), false)
    local p = me:findOnePosCanAttack('nobody')
    eq(type(p.x), 'number')
    eq(fails(me.startAutoMove2Pos, me, 10),
       'SpriteMainPlayer:startAutoMove2Pos has wrong number of arguments: 1, was expecting 2 \n')
    eq(fails(me.touchMoveByDir, me), 'SpriteMainPlayer:touchMoveByDir has wrong number of arguments: 0, was expecting 1 \n')
    eq(me:checkReachedTarget({x = 3, y = 3}), true)
    me:followMouseDirMove(1):followMouseDirMove(7)
    me:touchMoveEnd()
    leave(manager)
  end},

  {'items sort by depth on request; traps take their effects', function()
    eq(cc.SpriteItem:setSort(true), cc.SpriteItem)
    eq(fails(cc.SpriteItem.setSort, cc.SpriteItem), 'SpriteItem:setSort has wrong number of arguments: 0, was expecting 1\n ')
    cc.SpriteItem:setSort(false)
    local trap = cc.SpriteTrap:new(data('t', 506))
    eq(fails(trap.initTrapEffects, trap, 1, 2, 3, 4, 5, 'x'),
       "invalid arguments in function 'lua_e2d_tervault_SpriteTrap_initTrapEffects'")
    trap:initTrapEffects(1, 2, 3, 4, 1, 1):initTrapRange(0, 1, 1)
    local item = cc.SpriteItem:new(data('i', 503))
    eq(item:getSprite(), nil, 'before the first attach')
    eq(item:isEffect('none'), false)
  end},

  {'skills need a layer, and the count names 8', function()
    local manager = world()
    manager:createOneSkill('me', 1, 2, 3, 1, 900, 0, 5)
    eq(fails(manager.createOneSkill, manager, 'me', 1, 2, 3, 1, 900, 0),
       'SpriteManager:createOneSkill has wrong number of arguments: 7, was expecting 8 \n')
    manager:removeSkill('me', 900)
    eq(manager:haveSkill(1, 'me', 900), 0)
    manager:removeSkills()
    leave(manager)
  end},
}
