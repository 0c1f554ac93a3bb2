-- The errors generated functions raise: a wrong number of arguments names
-- the script function and the smallest count it takes; arguments that do
-- not convert, and a dead or missing object, name the C function. The
-- runtime puts the calling line in front ("errors.lua:12: ").

local function count(name, given, expected)
  return string.format('%s has wrong number of arguments: %d, was expecting %d \n', name, given, expected)
end
local function invalid(cname) return "invalid arguments in function '" .. cname .. "'" end
local function noSelf(cname) return "invalid 'self' in function '" .. cname .. "'" end

local n = cc.Node:create()
n:retain()
local dead = cc.Node:create()

local cases = {
  -- {what, call, expected error text}
  {'method, too few', function() n:setPosition() end, count('cc.Node:setPosition', 0, 1)},
  {'method, too many', function() n:setPosition(1, 2, 3) end, count('cc.Node:setPosition', 3, 1)},
  {'method without arguments given one', function() n:getTag(1) end, count('cc.Node:getTag', 1, 0)},
  {'static creator, too many', function() cc.Node:create('a', {}, 3) end, count('cc.Node:create', 3, 0)},
  {'static creator, too few', function() cc.MoveBy:create(1) end, count('cc.MoveBy:create', 1, 2)},
  {'called with a dot on the class', function() cc.Director.getInstance() end,
   count('cc.Director:getInstance', -1, 0)},
  {'number expected, string given', function() n:setPosition('a', 'b') end, invalid('lua_e2d_Node_setPosition')},
  {'boolean expected, number given', function() n:setVisible(1) end, invalid('lua_e2d_Node_setVisible')},
  {'string expected, table given', function() n:setName({}) end, invalid('lua_e2d_Node_setName')},
  {'table expected, number given', function() n:setPosition3D(5) end, invalid('lua_e2d_Node_setPosition3D')},
  {'object expected, table given', function() n:addChild({}) end, invalid('lua_e2d_Node_addChild')},
  {'object of another class', function() n:addChild(cc.Director:getInstance()) end,
   invalid('lua_e2d_Node_addChild')},
  {'no overload takes these kinds', function() n:addChild(cc.Node:create(), 1, {}) end,
   invalid('lua_e2d_Node_addChild')},
  {'in a class further down', function() cc.Sprite:create('yellow.png'):setFlippedX('yes') end,
   invalid('lua_e2d_Sprite_setFlippedX')},
  {'no object', function() cc.Node.getTag(nil) end, noSelf('lua_e2d_Node_getTag')},
  {'a dead object', function() dead:getTag() end, noSelf('lua_e2d_Node_getTag')},
}

local result = {
  {'objects die with the pool', function()
    test.clearPool()
    test.eq(tolua.isnull(dead), true, 'autoreleased node is gone')
    test.eq(tolua.isnull(n), false, 'retained node lives')
  end},
}
for _, case in ipairs(cases) do
  result[#result + 1] = {case[1], function()
    local message = test.fails(case[2])
    local where, text = message:match('^(errors%.lua:%d+: )(.*)$')
    test.eq(where ~= nil, true, 'position of the calling line in ' .. message)
    test.eq(text, case[3], case[1])
  end}
end
result[#result + 1] = {'nothing changed on a refused call', function()
  n:setPosition(1, 2)
  test.fails(function() n:setPosition(7, 'x') end)
  test.eq(n:getPositionX(), 1, 'x kept')
  n:release()
end}
return result
