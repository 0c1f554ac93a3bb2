-- The map, the path finder, the sprite manager and the scene, reached as a
-- game script reaches them: through the store's current map.
local eq, fails = test.eq, test.fails

-- An open 10 x 20 map (500 x 680 pixels) with one blocked cell at (5, 5).
local function loadMap()
  local rows = {}
  for y = 0, 19 do rows[#rows + 1] = y == 5 and '.....#....' or '..........' end
  test.writeMap('open', rows)
  cc.SpriteManager:getInstance()
  local store = cc.ProcMsgMgr:getInstance()
  store:initClient()
  store:doChangeMap('m1', 'First', 'open', 1, 1, 4)
  return assert(store:getMap(), 'the store loaded the map')
end

local function xy(v) return v.x .. ',' .. v.y end

return {
  {'map sizes, conversions and bounds', function()
    local map = loadMap()
    eq(tolua.type(map), 'MapBackgroundLayer')
    eq(map:MapID() .. '/' .. map:MapName(), 'm1/First')
    eq(map:LogicWidth() .. 'x' .. map:LogicHeight(), '10x20')
    eq(map:PixesHeight(), 680)
    eq(xy(map:logicPos2PixesPos(2, 3)), '100,578')
    eq(xy(map:pixesPos2LogicPos(120.9, 578)), '2,3')
    eq(map:posIsInMap(9, 19), true)
    eq(map:posIsInMap(10, 0), false)
    eq(map:posIsInMap(0, 20), false)
    eq(map:getLogicBlock(5, 5), true)
    eq(map:getLogicBlock(4, 5), false)
    eq(map:getLogicBlock(99, 0), true, 'outside the grid')
    eq(map:getLogicState(99, 0), 1)
  end},

  {'switches 0 .. 8 by the low 16 bits of the index', function()
    local map = loadMap()
    map:setSwitch(8, 5)
    eq(map:getSwitch(8), 5)
    map:setSwitch(9, 5)
    eq(map:getSwitch(9), 0)
    map:setSwitch(65536, 7)
    eq(map:getSwitch(0), 7)
  end},

  {'map cells read as unsigned, flags as bytes; optional arguments default', function()
    local map = loadMap()
    local cases = {
      {function() return xy(map:logicPos2PixesPos(-3, 3)) end, '0,578', 'x -3 reads 0'},
      {function() return map:posIsInMap(-1, -1) end, true, 'cell (0, 0)'},
      {function() return map:getLogicBlock(5, 5 + 4294967296) end, true, 'y clamps to the unsigned range'},
      {function() return map:checkCellIsAlpha(4, 5) end, map:checkCellIsAlpha(4, 5, false), 'below defaults to false'},
      {function() return map:getLogicState(-7, 5) end, map:getLogicState(0, 5), 'x -7 reads 0'},
    }
    for _, case in ipairs(cases) do eq(case[1](), case[2], case[3]) end
    -- Trailing arguments left out take their defaults.
    map:initSafeAreaEffect(1, 1, 1, 1)
    map:addMapEffect(2, 2, 7)
    map:addMapEffect(2, 2, 7, true)
    map:remMapEffect(-2, 2, 7)
    map:addMapExits('m2', 'Gate', '', -1, 3, 9)
    eq(map:setAreaBlockState(1, 256), map, 'state 256 is byte 0')
  end},

  {'count errors of the map', function()
    local map = loadMap()
    local cases = {
      {function() map:initSafeAreaEffect(10, 10, 2) end,
       'MapBackgroundLayer:initSafeAreaEffect has wrong number of arguments: 3, was expecting 4 \n'},
      {function() map:addMapEffect(3, 4) end, 'MapBackgroundLayer:addMapEffect has wrong number of arguments: 2, was expecting 3 \n'},
      {function() cc.MapBackgroundLayer:setGridSize(1) end,
       'MapBackgroundLayer:setGridSize has wrong number of arguments: 1, was expecting 2\n '},
      {function() cc.AstarPath:getInstance():findPath({x = 0, y = 0}) end,
       'AstarPath:findPath has wrong number of arguments: 1, was expecting 2 \n'},
    }
    for i, case in ipairs(cases) do eq(fails(case[1]), case[2], 'case ' .. i) end
    eq(fails(cc.AstarPath.findPath, cc.AstarPath:getInstance(), 1, {x = 1, y = 1}),
       "invalid arguments in function 'lua_e2d_tervault_AstarPath_findPath'")
  end},

  {'a map without a layer adds no image', function()
    local map = cc.MapBackgroundLayer:new()
    eq(map:addImage2Map(3), nil)
    eq(map:Attached(), false)
    map:runFadeAction(nil)
  end},

  {'paths on the open map', function()
    loadMap()
    local finder = cc.AstarPath:getInstance()
    eq(finder:findPath({x = 0, y = 0}, {x = 2, y = 0}), true)
    eq(table.concat(finder:getStepList(), ','), '2,2')
    eq(finder:findPath({x = 3, y = 3}, {x = 3, y = 1}), true)
    eq(finder:getLeftStepNum(), 2)
    eq(finder:watchNextStep(), 0)
    eq(finder:getNextStep(), 0)
    eq(finder:getNextStep(), 0)
    eq(finder:hasNextStep(), false)
    eq(finder:getNextStep(), 0, 'no step left')
    eq(finder:findPath({x = 4, y = 4}, {x = 4, y = 4}), false, 'start equals goal')
    eq(finder:getLeftStepNum(), 0)
    eq(finder:findPath({x = 0, y = 0}, {x = 5, y = 5}), false, 'a blocked goal')
    eq(finder:getG(1, 1, 2, 2), 14)
    eq(finder:getG(1, 1, 1, 5), 10)
    eq(finder:getH(0, 0, 3, 4), 50)
    finder:printPath(-1)
    finder:printPath(1e9)
  end},

  {'sprites of the store reach scripts under their own class', function()
    loadMap()
    local manager = cc.SpriteManager:getInstance()
    local store = cc.ProcMsgMgr:getInstance()
    local npc = cc.SvrerData:create()
    npc:setNetValue(0, 'n1')
    npc:setNetValue(2, 500)
    npc:setNetValue(10, 2)
    npc:setNetValue(11, 2)
    store:addSprite(npc, 'n1')
    local thing = manager:getThingById('n1')
    eq(tolua.type(thing), 'SpriteThing')
    eq(manager:getThingBaseById('n1'), thing, 'one value for one sprite')
    eq(thing:getThingSvrData(), npc)
    eq(manager:getThingById('none'), nil)
    eq(manager:isTouchGhost({x = -500, y = -500}), '')
    eq(#manager:checkTouchAnimal({x = -500, y = -500}), 0)
    eq(manager:checkThingShow(nil, 1, 1), false)
    manager:attach(nil)
    store:removeSpriteById('n1')
    eq(manager:getThingById('n1'), nil)
    eq(fails(thing.getType, thing), "invalid 'self' in function 'lua_e2d_tervault_SpriteBase_getType'",
       'a removed sprite is refused, not reached')
  end},

  {'scenes: create runs the initialisation, new does not', function()
    local scene = cc.SceneGame:create()
    eq(tolua.type(scene), 'SceneGame')
    eq(cc.SceneGame:new() ~= nil, true)
    scene:setGameScale(1)
    eq(fails(cc.SceneGame.create, cc.SceneGame, 1), 'SceneGame:create has wrong number of arguments: 1, was expecting 0\n ')
  end},
}
