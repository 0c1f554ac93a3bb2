-- Composite, spline and Bezier actions from tables or argument lists;
-- draw-node shapes from point tables, read back from the frame; the blend
-- function as two numbers; texture parameters; the wrong-count messages.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

-- Pixel checks in scene coordinates (y from the bottom).
local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end
local function isBlackAt(x, y, what) isColorAt(x, y, 0, 0, 0, what) end

local red = {r = 1, g = 0, b = 0, a = 1}
local green = {r = 0, g = 1, b = 0, a = 1}
local blue = {r = 0, g = 0, b = 1, a = 1}
local white = {r = 1, g = 1, b = 1, a = 1}

local function square(x, y, s) return {{x = x, y = y}, {x = x + s, y = y}, {x = x + s, y = y + s}, {x = x, y = y + s}} end

local draw = cc.DrawNode:create()
scene:addChild(draw)

local function move(duration) return cc.MoveBy:create(duration, {x = 1, y = 0}) end

local countCases = {
  {function() cc.Sequence:create() end, F1, 'cc.Sequence:create', 0, 1},
  {function() cc.Spawn:create() end, F1, 'cc.Spawn:create', 0, 1},
  {function() cc.CardinalSplineBy:create(1, {}) end, F1, 'cc.CardinalSplineBy:create', 2, 3},
  {function() cc.CardinalSplineTo:create(1) end, F1, 'cc.CardinalSplineTo:create', 1, 3},
  {function() cc.CatmullRomBy:create(1) end, F1, 'cc.CatmullRomBy:create', 1, 2},
  {function() cc.CatmullRomTo:create(1, {}, 3) end, F1, 'cc.CatmullRomTo:create', 3, 2},
  {function() cc.BezierBy:create(1) end, F1, 'cc.BezierBy:create', 1, 2},
  {function() cc.BezierTo:create() end, F1, 'cc.BezierTo:create', 0, 2},
  {function() cc.CardinalSplineBy:create(1, {}, 0.5) end, F1, 'cc.CardinalSplineBy:create', 3, 3},
  {function() cc.CatmullRomTo:create(1, {}) end, F1, 'cc.CatmullRomTo:create', 2, 2},
  {function() draw:drawPolygon(square(0, 0, 4), 4, red, 1) end, F1, 'cc.DrawNode:drawPolygon', 4, 5},
  {function() draw:drawPolygon(square(0, 0, 4), 0, red, 1, red) end, F1, 'cc.DrawNode:drawPolygon', 5, 5},
  {function() draw:drawSolidPoly(square(0, 0, 4), 4) end, F2, 'cc.DrawNode:drawSolidPoly', 2, 3},
  {function() draw:drawSolidPoly(square(0, 0, 4), 0, red) end, F2, 'cc.DrawNode:drawSolidPoly', 3, 3},
  {function() draw:drawPoly(square(0, 0, 4), 4, true) end, F2, 'cc.DrawNode:drawPoly', 3, 4},
  {function() draw:drawCardinalSpline(square(0, 0, 4), 0.5, 8) end, F2, 'cc.DrawNode:drawCardinalSpline', 3, 4},
  {function() draw:drawCatmullRom(square(0, 0, 4), 8) end, F2, 'cc.DrawNode:drawCatmullRom', 2, 3},
  {function() draw:drawPoints(square(0, 0, 4)) end, F2, 'cc.DrawNode:drawPoints', 1, 3},
  {function() draw:drawPoints(square(0, 0, 4), 4, 2, red, 1) end, F2, 'cc.DrawNode:drawPoints', 5, 3},
}

local result = {}
for i, case in ipairs(countCases) do
  result[#result + 1] = {'count error ' .. i .. ' of ' .. case[3], function()
    test.eq(raised(case[1]), string.format(case[2], case[3], case[4], case[5]), case[3])
  end}
end

local rest = {
  {'Sequence from a table or from arguments, nil skipped', function()
    local a, b, c = move(0.1), move(0.2), move(0.3)
    local fromTable = cc.Sequence:create({a, b, c})
    local fromArgs = cc.Sequence:create(move(0.1), nil, move(0.2), move(0.3))
    test.eq(tolua.type(fromTable), 'cc.Sequence', 'type')
    test.near(fromTable:getDuration(), 0.6, 1e-6, 'table')
    test.near(fromArgs:getDuration(), 0.6, 1e-6, 'arguments')
    test.near(cc.Sequence:create(move(0.25)):getDuration(), 0.25, 1e-6, 'one action')
    test.eq(raised(function() cc.Sequence:create(move(1), cc.Node:create()) end),
            "invalid arguments in function 'tolua_e2d_Sequence_create'", 'a node is no action')
  end},

  {'Spawn runs its actions together', function()
    local spawn = cc.Spawn:create(move(0.2), move(0.5))
    test.eq(tolua.type(spawn), 'cc.Spawn', 'type')
    test.near(spawn:getDuration(), 0.5, 1e-6, 'longest')
    test.near(cc.Spawn:create(move(0.3)):getDuration(), 0.3, 1e-6, 'a single action')
    test.near(cc.Spawn:create({move(0.1), move(0.4)}):getDuration(), 0.4, 1e-6, 'a table')
  end},

  {'long sequences from a table and long repeats make every call in order', function()
    local n = cc.Node:create()
    scene:addChild(n)
    local made = {}
    local list = {}
    for i = 1, 40000 do list[i] = cc.CallFunc:create(function() made[#made + 1] = i end) end
    local sequence = cc.Sequence:create(list)
    test.eq(tolua.type(sequence), 'cc.Sequence', 'a sequence of 40,000')
    n:runAction(sequence)
    test.frames(2)
    local pair = cc.Sequence:create(cc.CallFunc:create(function() made[#made + 1] = -1 end),
                                    cc.CallFunc:create(function() made[#made + 1] = -2 end))
    local repeated = cc.Repeat:create(pair, 30000)
    test.eq(tolua.type(repeated), 'cc.Repeat', 'a repeat of 30,000 pairs')
    n:runAction(repeated)
    test.frames(2)
    test.eq(#made, 100000, 'calls')
    local wrong
    for i = 1, 40000 do if made[i] ~= i then wrong = wrong or i end end
    for i = 40001, 100000, 2 do
      if made[i] ~= -1 or made[i + 1] ~= -2 then wrong = wrong or i end
    end
    test.eq(wrong, nil, 'the first call out of order')
    test.eq(n:getNumberOfRunningActions(), 0, 'both done')
    n:removeFromParent()
  end},

  {'an action whose action was taken away leaves the node while another runs to its end', function()
    local emptied = {
      function() local a = cc.Repeat:create(move(1), 2); a:setInnerAction(nil); return a end,
      function() local a = cc.RepeatForever:create(move(1)); a:setInnerAction(nil); return a end,
      function() local a = cc.Speed:create(move(1), 2); a:setInnerAction(nil); return a end,
    }
    for i, make in ipairs(emptied) do
      local n = cc.Node:create()
      scene:addChild(n)
      n:runAction(cc.MoveBy:create(0.05, {x = 10, y = 0}))
      local refused = make()
      n:runAction(refused)
      test.eq(n:getNumberOfRunningActions(), 1, tolua.type(refused) .. ' ' .. i .. ': the move only')
      test.frames(1)
      test.eq(n:getNumberOfRunningActions(), 1, tolua.type(refused) .. ' ' .. i .. ': after a frame')
      test.frames(10)
      test.eq(n:getNumberOfRunningActions(), 0, tolua.type(refused) .. ' ' .. i .. ': idle')
      test.near(n:getPositionX(), 10, 1e-3, tolua.type(refused) .. ' ' .. i .. ': the move ended')
      n:removeFromParent()
    end
  end},

  {'splines and Bezier curves move along their points', function()
    local points = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}
    local types = {
      {cc.CardinalSplineBy:create(0.05, points, 0.5), 'cc.CardinalSplineBy'},
      {cc.CardinalSplineTo:create(0.05, points, 0.5), 'cc.CardinalSplineTo'},
      {cc.CatmullRomBy:create(0.05, points), 'cc.CatmullRomBy'},
      {cc.CatmullRomTo:create(0.05, points), 'cc.CatmullRomTo'},
      {cc.BezierBy:create(0.05, points), 'cc.BezierBy'},
      {cc.BezierTo:create(0.05, points), 'cc.BezierTo'},
    }
    for _, t in ipairs(types) do test.eq(tolua.type(t[1]), t[2], t[2]) end
    local n = cc.Node:create()
    scene:addChild(n)
    n:runAction(cc.BezierTo:create(0.05, {{x = 0, y = 50}, {x = 50, y = 50}, {x = 60, y = 70}, {x = 999, y = 999}}))
    local spline = cc.Node:create()
    scene:addChild(spline)
    spline:runAction(cc.CatmullRomTo:create(0.05, {{x = 5, y = 5}, {x = 20, y = 30}, {x = 40, y = 10}}))
    test.frames(6)
    local x, y = n:getPosition()
    test.near(x, 60, 0.01, 'Bezier end x: the fourth point is ignored')
    test.near(y, 70, 0.01, 'Bezier end y')
    x, y = spline:getPosition()
    test.near(x, 40, 0.01, 'spline end x')
    test.near(y, 10, 0.01, 'spline end y')
    test.eq(select('#', cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}})), 0, 'two points give nothing')
    test.eq(select('#', cc.CatmullRomBy:create('x', points)), 0, 'an unreadable duration gives nothing')
    n:removeFromParent()
    spline:removeFromParent()
  end},

  {'a spline that is not running moves nothing when given a position', function()
    local points = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}
    local splines = {
      {cc.CardinalSplineTo:create(1, points, 0.5), 0},
      {cc.CardinalSplineBy:create(1, points, 0.5), 1},
      {cc.CatmullRomTo:create(1, points), 0},
      {cc.CatmullRomBy:create(1, points), 1},
    }
    for _, row in ipairs(splines) do
      local action, relative = row[1], row[2]
      local what = tolua.type(action)
      action:updatePosition({x = 3, y = 4}) -- never started: no target
      local n = cc.Node:create()
      n:setPosition(20, 30)
      action:startWithTarget(n)
      action:updatePosition({x = 3, y = 4})
      local x, y = n:getPosition()
      test.near(x, 3 + 20 * relative, 1e-4, what .. ' running x')
      test.near(y, 4 + 30 * relative, 1e-4, what .. ' running y')
      action:stop()
      action:updatePosition({x = 50, y = 60}) -- stopped: the target is gone
      x, y = n:getPosition()
      test.near(x, 3 + 20 * relative, 1e-4, what .. ' stopped x')
      test.near(y, 4 + 30 * relative, 1e-4, what .. ' stopped y')
    end
  end},

  {'draw-node shapes from point tables', function()
    draw:drawSolidPoly(square(10, 10, 30), 4, red)
    draw:drawPolygon(square(60, 10, 30), 4, green, 2, white)
    draw:drawPoly(square(110, 10, 30), 4, true, blue)
    draw:drawPoints({{x = 170, y = 20}}, 1, 8, white)
    draw:drawPoints({{x = 190, y = 20}}, 1, green)
    draw:drawCardinalSpline({{x = 10, y = 100}, {x = 60, y = 100}, {x = 110, y = 100}}, 0.5, 20, red)
    draw:drawCatmullRom({{x = 10, y = 150}, {x = 60, y = 150}, {x = 110, y = 150}}, 20, blue)
    -- Drawn nothing: count beyond the table, a closed flag that is no
    -- boolean, an unreadable colour, a point that is not a table.
    draw:drawSolidPoly(square(10, 200, 30), 5, red)
    draw:drawPoly(square(60, 200, 30), 4, 1, red)
    draw:drawPolygon(square(110, 200, 30), 4, 'red', 1, red)
    draw:drawPoints({{x = 170, y = 210}, 7}, 2, 8, white)
    draw:drawCatmullRom({{x = 200, y = 220}, 5}, 8, red)
    test.frames(2)
    isColorAt(25, 25, 255, 0, 0, 'solid polygon')
    isColorAt(75, 25, 0, 255, 0, 'polygon fill')
    isColorAt(60, 25, 255, 255, 255, 'polygon border')
    isColorAt(110, 25, 0, 0, 255, 'poly outline')
    isBlackAt(125, 25, 'an outline is not filled')
    isColorAt(170, 20, 255, 255, 255, 'a point of size 8')
    isColorAt(173, 23, 255, 255, 255, 'size 8 reaches 3 pixels out')
    isColorAt(60, 100, 255, 0, 0, 'cardinal spline')
    isColorAt(60, 150, 0, 0, 255, 'Catmull-Rom spline')
    isBlackAt(25, 215, 'count beyond the table')
    isBlackAt(60, 215, 'closed flag not a boolean')
    isBlackAt(125, 215, 'unreadable colour')
    isBlackAt(170, 210, 'a point that is not a table')
    draw:clear()
  end},

  {'setBlendFunc with two numbers or one table', function()
    local sprite = cc.Sprite:create()
    test.eq(sprite:setBlendFunc(770, 771), nil, 'two numbers: no result')
    local f = sprite:getBlendFunc()
    test.eq(f.src, 770, 'src')
    test.eq(f.dst, 771, 'dst')
    test.eq(sprite:setBlendFunc({src = 1, dst = 0}), sprite, 'the table form returns the sprite')
    test.eq(sprite:getBlendFunc().src, 1, 'table src')
    sprite:setBlendFunc('one', 0)
    test.eq(sprite:getBlendFunc().src, 1, 'a factor that is not a number changes nothing')
    test.eq(raised(function() sprite:setBlendFunc(770) end), "invalid arguments in function 'lua_e2d_Sprite_setBlendFunc'",
            'one number goes to the generated function')
    local nodes = {
      cc.DrawNode:create(), cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), cc.ParticleSystemQuad:create(),
      cc.SpriteBatchNode:create('yellow.png'), cc.MotionStreak:create(1, 1, 4, {r = 255, g = 255, b = 255}, 'yellow.png'),
      cc.ParticleBatchNode:create('yellow.png'), cc.LabelAtlas:create(),
    }
    for _, node in ipairs(nodes) do
      node:setBlendFunc(1, 771)
      test.eq(node:getBlendFunc().dst, 771, tolua.type(node) .. ' two numbers')
      node:setBlendFunc({src = 770, dst = 1})
      test.eq(node:getBlendFunc().dst, 1, tolua.type(node) .. ' table')
    end
  end},

  {'Texture2D:setTexParameters takes four numbers', function()
    local texture = director:getTextureCache():addImage('yellow.png')
    test.eq(texture:setTexParameters(9728, 9728, 33071, 33071), nil, 'no result')
    test.eq(raised(function() texture:setTexParameters(9728, 9728, 33071) end),
            "'setTexParameters' function of Texture2D wrong number of arguments: 3, was expecting 4\n", 'count')
  end},
}
for _, case in ipairs(rest) do result[#result + 1] = case end
return result
