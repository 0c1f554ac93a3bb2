-- cc.ComponentLua: a component whose behaviour is a script file returning a
-- table of functions, called as its node enters, updates and leaves.

test.writeFile('mover.lua', [[
local mover = {}
function mover:onEnter() table.insert(componentLog, {'onEnter', self}) end
function mover:update(dt) table.insert(componentLog, {'update', self, dt}) end
function mover:onExit() table.insert(componentLog, {'onExit', self}) end
function mover:speed() return 7 end
return mover
]])
test.writeFile('idle.lua', 'return {}')
test.writeFile('number.lua', 'return 42')
test.writeFile('broken.lua', 'return {')
test.writeFile('fails.lua', 'error("no")')

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local function instanceKeyOf(component)
  for key, value in pairs(debug.getregistry().component) do
    if value == component:getScriptObject() then return key end
  end
end

return {
  {'onEnter, update and onExit run in order with the component', function()
    componentLog = {}
    local node = cc.Node:create()
    local component = cc.ComponentLua:create('mover.lua')
    node:addComponent(component)
    scene:addChild(node)
    test.frames(3)
    test.eq(component:speed(), 7, 'the table\'s functions answer on the component')
    node:removeFromParent()
    test.eq(componentLog[1][1], 'onEnter', 'first call')
    test.eq(componentLog[#componentLog][1], 'onExit', 'last call')
    local updates = 0
    for i = 2, #componentLog - 1 do
      test.eq(componentLog[i][1], 'update', 'call ' .. i)
      test.eq(type(componentLog[i][3]), 'number', 'delta time')
      updates = updates + 1
    end
    test.eq(updates >= 2, true, 'updated every frame')
    for _, entry in ipairs(componentLog) do test.eq(entry[2], component, entry[1] .. ' receives the component') end
  end},

  {'the table\'s functions stay with their own component', function()
    local mover = cc.ComponentLua:create('mover.lua')
    local idle = cc.ComponentLua:create('idle.lua')
    test.eq(type(mover.speed), 'function', 'own function')
    test.eq(idle.speed, nil, 'another component does not see it')
  end},

  {'a missing name loads the other extension', function()
    local compiled = cc.ComponentLua:create('mover.luac')
    test.eq(type(compiled:getScriptObject()), 'table', '.luac falls back to .lua')
    test.writeFile('only.luac', 'return {}')
    test.eq(type(cc.ComponentLua:create('only.lua'):getScriptObject()), 'table', '.lua falls back to .luac')
  end},

  {'scripts that do not give a table make a component that does nothing', function()
    componentLog = {}
    for _, name in ipairs({'number.lua', 'broken.lua', 'fails.lua', 'absent.lua', 'x'}) do
      local component = cc.ComponentLua:create(name)
      test.eq(tolua.type(component), 'cc.ComponentLua', name .. ' still gives a component')
      test.eq(component:getScriptObject(), nil, name .. ' has no instance table')
      local node = cc.Node:create()
      node:addComponent(component)
      scene:addChild(node)
      test.frames(1)
      node:removeFromParent()
    end
    test.eq(#componentLog, 0, 'nothing called')
  end},

  {'instance keys count up and leave the registry with their component', function()
    local first = cc.ComponentLua:create('idle.lua')
    local second = cc.ComponentLua:create('idle.lua')
    local a, b = tonumber(instanceKeyOf(first)), tonumber(instanceKeyOf(second))
    test.eq(b, a + 1, 'consecutive keys')
    local node = cc.Node:create()
    node:retain()
    node:addComponent(first)
    test.clearPool()
    test.eq(debug.getregistry().component[tostring(b)], nil, 'released component left the registry')
    test.eq(type(debug.getregistry().component[tostring(a)]), 'table', 'held component stays')
    node:release()
  end},
}
