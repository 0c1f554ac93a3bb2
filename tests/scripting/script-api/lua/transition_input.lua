-- A key or a finger let go while a transition runs (the transition keeps
-- every event from the scenes) is let go for the listeners that were told
-- it is held as soon as the transition is over; what is pressed or touched
-- during it stays out. The input comes through the window libraries' own
-- queues, as a user's keyboard and mouse give it, on both window backends.

local director = cc.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local RIGHT = 27

-- A scene whose key and touch listeners write what they hear into `log`.
local function listeningScene(log)
  local scene = cc.Scene:create()
  local keys = cc.EventListenerKeyboard:create()
  keys:registerScriptHandler(function(code) log[#log + 1] = 'P' .. code end, 38)
  keys:registerScriptHandler(function(code) log[#log + 1] = 'R' .. code end, 39)
  dispatcher:addEventListenerWithSceneGraphPriority(keys, scene)
  local touches = cc.EventListenerTouchOneByOne:create()
  touches:registerScriptHandler(function()
    log[#log + 1] = 'began'
    return true
  end, 40)
  touches:registerScriptHandler(function() log[#log + 1] = 'ended' end, 42)
  touches:registerScriptHandler(function() log[#log + 1] = 'cancelled' end, 43)
  dispatcher:addEventListenerWithSceneGraphPriority(touches, scene)
  return scene
end

-- What the scene's listeners hear when `before` runs on the scene, a fade
-- to another scene starts, `during` runs while it runs, and the fade ends.
local function across(before, during)
  local log = {}
  director:replaceScene(listeningScene(log))
  test.frames(1)
  before()
  test.pollWindow()
  local after = cc.Scene:create()
  director:replaceScene(cc.TransitionFade:create(0.25, after))
  test.frames(2)
  test.eq(dispatcher:isEnabled(), false, 'events are off while the fade runs')
  during()
  test.pollWindow()
  for _ = 1, 100 do
    if director:getRunningScene() == after then break end
    test.frames(1)
  end
  test.eq(director:getRunningScene() == after, true, 'the fade has ended')
  test.frames(2)
  return table.concat(log, ' ')
end

local function key(pressed) return function() test.windowKey('right', pressed) end end
local function button(pressed) return function() test.windowButton(0, pressed) end end
local function both(a, b) return function() a() b() end end
local function nothing() end

local cases = {
  {'a key held before and let go during it is let go after it', key(true), key(false), 'P' .. RIGHT .. ' R' .. RIGHT},
  {'a key let go before it', both(key(true), key(false)), nothing, 'P' .. RIGHT .. ' R' .. RIGHT},
  {'a key pressed and let go during it', nothing, both(key(true), key(false)), ''},
  {'a finger down before and up during it ends after it', button(true), button(false), 'began ended'},
  {'a click during it', nothing, both(button(true), button(false)), ''},
}

-- One window a backend, opened by its first case and closed by its last.
local result = {}
for _, backend in ipairs({'sdl', 'glfw'}) do
  local open = false
  for i, case in ipairs(cases) do
    local name, before, during, expected = case[1], case[2], case[3], case[4]
    result[#result + 1] = {backend .. ': ' .. name, function()
      if i == 1 then
        open = test.openWindow(backend)
        if open then test.windowMove(128, 128) end
      end
      if not open then return end
      local heard = across(before, during)
      if i == #cases then test.closeWindow() end
      test.eq(heard, expected, backend .. ': ' .. name)
    end}
  end
end
return result
