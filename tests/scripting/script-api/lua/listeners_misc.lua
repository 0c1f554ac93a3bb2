-- Input listeners with script handlers and their clones; custom and
-- acceleration listeners; callbacks that come later (asynchronous texture
-- loads, console commands); the single functions the generated API cannot
-- express; and their wrong-count messages.

local director = cc.Director:getInstance()
local dispatcher = director:getEventDispatcher()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'
local F4 = '%s has wrong number of arguments: %d, was expecting %d\n '
local F5 = '%s has wrong number of arguments: %d, was expecting %d'
local F6 = '%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n'

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local function count(t)
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  return n
end
local function handlers() return count(tolua.getregval('toluafix_refid_function_mapping')) end
-- Whether the function is held under a handler id.
local function held(f)
  for _, v in pairs(tolua.getregval('toluafix_refid_function_mapping')) do
    if v == f then return true end
  end
  return false
end

local function noop() end

-- A listener added to the dispatcher (fixed priority: no node needed),
-- removed again by the returned function.
local function installed(listener)
  dispatcher:addEventListenerWithFixedPriority(listener, 1)
  return function() dispatcher:removeEventListener(listener) end
end

local classes = {'EventListenerKeyboard', 'EventListenerTouchOneByOne', 'EventListenerTouchAllAtOnce',
                 'EventListenerMouse'}
local console = director:getConsole()
local orbit = cc.OrbitCamera:create(1, 10, 0, 0, 90, 0, 0)
local waves = cc.Waves3D:create(1, {width = 4, height = 4}, 2, 5)
local state = cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor')
local cache = director:getTextureCache()
local font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

local countCases = {
  {function() cc.EventListenerCustom:create('a') end, F1, 'cc.EventListenerCustom:create', 1, 2},
  {function() cc.EventListenerAcceleration:create() end, F1, 'cc.EventListenerAcceleration:create', 0, 1},
  {function() orbit:reverse(1) end, F2, 'cc.ActionCamera:reverse', 1, 0},
  {function() waves:reverse(1) end, F2, 'cc.GridAction:reverse', 1, 0},
  {function() cc.Label:createWithTTF({}) end, F4, 'cc.Label:createWithTTF', 1, 2},
  {function() cc.Label:createWithTTF({}, 'a', 1, 2, 3) end, F4, 'cc.Label:createWithTTF', 5, 2},
  {function() console:wait() end, F5, 'cc.Console:wait', 0, 1},
  {function() console:send(1) end, F5, 'cc.Console:send', 1, 2},
  {function() console:addCommand({}) end, F5, 'cc.Console:addCommand', 1, 2},
  {function() state:setVertexAttribPointer('a_position', 2, 5126, false, 0) end, F2,
   'cc.GLProgramState:setVertexAttribPointer', 5, 6},
  {function() orbit:sphericalRadius() end, F2, 'cc.OrbitCamera:sphericalRadius', 0, 3},
  {function() cache:addImageAsync('yellow.png') end, F6, 'cc.TextureCache:addImageAsync', 1, 2},
}
for _, class in ipairs(classes) do
  local name = 'cc.' .. class
  countCases[#countCases + 1] = {function() cc[class]:create(1) end, F1, name .. ':create', 1, 0}
  countCases[#countCases + 1] = {function() cc[class]:create():registerScriptHandler(noop) end, F1,
                                 name .. ':registerScriptHandler', 1, 2}
  countCases[#countCases + 1] = {function() cc[class]:create():clone(1) end, F1, name .. ':clone', 1, 0}
end

local result = {}
for i, case in ipairs(countCases) do
  result[#result + 1] = {'count error ' .. i .. ' of ' .. case[3], function()
    test.eq(raised(case[1]), string.format(case[2], case[3], case[4], case[5]), case[3])
  end}
end

local rest = {
  {'create gives the listener class', function()
    for _, class in ipairs(classes) do
      test.eq(tolua.type(cc[class]:create()), 'cc.' .. class, class)
    end
  end},

  {'keyboard: pressed and released handlers are separate', function()
    local keys = cc.EventListenerKeyboard:create()
    local seen = {}
    keys:registerScriptHandler(function(code, event) seen[#seen + 1] = 'down ' .. code .. ' ' .. tolua.type(event) end, 38)
    keys:registerScriptHandler(function(code) seen[#seen + 1] = 'up ' .. code end, 39)
    local remove = installed(keys)
    test.key(26, true)
    test.key(26, false)
    test.eq(table.concat(seen, ','), 'down 26 cc.EventKeyboard,up 26', 'both')
    remove()
  end},

  {'touch one by one: the last handler wins; began claims by its answer', function()
    local touch = cc.EventListenerTouchOneByOne:create()
    local calls = {}
    local claim = true
    touch:registerScriptHandler(function() calls[#calls + 1] = 'first' return true end, 40)
    local before = handlers()
    touch:registerScriptHandler(function(t, e)
      calls[#calls + 1] = 'began ' .. tolua.type(t) .. ' ' .. tolua.type(e)
      return claim
    end, 40.9)
    test.eq(handlers(), before, 'the replaced id is released')
    touch:registerScriptHandler(function() calls[#calls + 1] = 'moved' end, 41)
    local remove = installed(touch)
    test.touch('began', 1, 10, 10)
    test.touch('moved', 1, 12, 10)
    test.touch('ended', 1, 12, 10)
    test.eq(table.concat(calls, ','), 'began cc.Touch cc.EventTouch,moved', 'claimed')
    for _, answer in ipairs({false, 0}) do
      calls = {}
      claim = answer
      test.touch('began', 2, 10, 10)
      test.touch('moved', 2, 12, 10)
      test.touch('ended', 2, 12, 10)
      test.eq(table.concat(calls, ','), 'began cc.Touch cc.EventTouch', 'not claimed for ' .. tostring(answer))
    end
    remove()
  end},

  {'touches all at once arrive as a table of touches', function()
    local touches = cc.EventListenerTouchAllAtOnce:create()
    local got
    touches:registerScriptHandler(function(list, event) got = {list, event} end, 44)
    local remove = installed(touches)
    test.touch('began', 3, 30, 30)
    test.touch('ended', 3, 30, 30)
    test.eq(#got[1], 1, 'one touch')
    test.eq(tolua.type(got[1][1]), 'cc.Touch', 'a touch')
    test.eq(tolua.type(got[2]), 'cc.EventTouch', 'the event')
    remove()
  end},

  {'mouse: a type out of range registers nothing', function()
    local mouse = cc.EventListenerMouse:create()
    local before = handlers()
    mouse:registerScriptHandler(noop, 52)
    test.eq(handlers(), before, 'nothing kept')
  end},

  {'clones carry copies of the script handlers and nothing else', function()
    local plain = cc.EventListenerKeyboard:create():clone()
    test.eq(tolua.type(plain), 'cc.EventListenerKeyboard', 'a fresh listener')
    local swallowing = cc.EventListenerTouchOneByOne:create()
    swallowing:setSwallowTouches(true)
    test.eq(swallowing:clone():isSwallowTouches(), true, 'the swallow flag')

    local mouse = cc.EventListenerMouse:create()
    local seen = {}
    mouse:registerScriptHandler(function() seen[#seen + 1] = 'down' end, 48)
    mouse:registerScriptHandler(function() seen[#seen + 1] = 'scroll' end, 51)
    local before = handlers()
    local copy = mouse:clone()
    test.eq(handlers(), before + 2, 'new ids for the two handlers')
    local second = copy:clone()
    test.eq(handlers(), before + 4, 'a clone of a clone')
    local remove = installed(second)
    test.mouse(1, 5, 5)
    test.mouse(2, 5, 5)
    test.mouse(3, 5, 5)
    test.mouse(4, 5, 5)
    test.eq(table.concat(seen, ','), 'down,scroll', 'up and move were not installed')
    remove()
    mouse:registerScriptHandler(function() seen[#seen + 1] = 'replaced' end, 48)
    local again = installed(copy)
    test.mouse(1, 5, 5)
    test.eq(seen[#seen], 'down', 'the clone keeps its own handler')
    again()
  end},

  {'custom listeners call their handler with the event', function()
    local got = {}
    local listener = cc.EventListenerCustom:create('script_event', function(event)
      got[#got + 1] = tolua.type(event) .. ' ' .. event:getEventName()
    end)
    test.eq(tolua.type(listener), 'cc.EventListenerCustom', 'type')
    dispatcher:addEventListenerWithFixedPriority(listener, 1)
    local byNumber = cc.EventListenerCustom:create(42, function(event) got[#got + 1] = event:getEventName() end)
    dispatcher:addEventListenerWithFixedPriority(byNumber, 1)
    test.custom('script_event')
    test.custom('42')
    test.eq(got[1], 'cc.EventCustom script_event', 'the event')
    test.eq(got[2], '42', 'a number names the event by its text')
    dispatcher:removeEventListener(listener)
    dispatcher:removeEventListener(byNumber)
  end},

  {'acceleration listeners get the event and the sample', function()
    local got
    local listener = cc.EventListenerAcceleration:create(function(...) got = {...} end)
    test.eq(tolua.type(listener), 'cc.EventListenerAcceleration', 'type')
    local remove = installed(listener)
    test.accelerate(0.5, -0.5, 1, 3)
    test.eq(tolua.type(got[1]), 'cc.EventAcceleration', 'event')
    test.eq(got[2], 0.5, 'x')
    test.eq(got[4], 1, 'z')
    test.eq(got[5], 3, 'timestamp')
    remove()
  end},

  {'reverse of camera and grid actions', function()
    test.eq(orbit:reverse() ~= nil, true, 'camera')
    test.eq(waves:reverse() ~= nil, true, 'grid')
  end},

  {'sphericalRadius answers from the camera, whatever was passed', function()
    local r, zenith, azimuth = orbit:sphericalRadius(7, 7, 7)
    test.eq(type(r), 'number', 'radius')
    test.eq(r ~= 7 or zenith ~= 7 or azimuth ~= 7, true, 'overwritten')
  end},

  {'Label:createWithTTF in its file and configuration forms', function()
    local f = io.open(font, 'rb')
    if not f then return end
    f:close()
    local byFile = cc.Label:createWithTTF('Hi', font, 24)
    test.eq(tolua.type(byFile), 'cc.Label', 'file form')
    test.eq(byFile:getHorizontalAlignment(), 0, 'file form alignment')
    local byConfig = cc.Label:createWithTTF({fontFilePath = font, fontSize = 24}, 'Hi')
    test.eq(tolua.type(byConfig), 'cc.Label', 'configuration form')
    test.eq(byConfig:getHorizontalAlignment(), 1, 'configuration form alignment')
    test.eq(cc.Label:createWithTTF('Hi', 'missing.ttf', 24), nil, 'a missing font (file form)')
    test.eq(cc.Label:createWithTTF({fontFilePath = 'missing.ttf', fontSize = 24}, 'Hi'), nil,
            'a missing font (configuration form)')
  end},

  {'setVertexAttribPointer returns the program state', function()
    test.eq(state:setVertexAttribPointer('a_position', 2, 5126, false, 0, 0), state, 'state')
    test.eq(select('#', state:setVertexAttribPointer('a_position', 2, 5126, 'no', 0, 0)), 0, 'an unreadable flag')
  end},

  {'addImageAsync calls its function once with the texture', function()
    local got
    local function loaded(texture) got = texture end
    cache:addImageAsync('yellow.png', loaded)
    -- The work runs on a pool thread: wait on it by the clock, not a frame count.
    local deadline = os.time() + 60
    while not got and os.time() < deadline do
      test.frames(1)
    end
    test.eq(tolua.type(got), 'cc.Texture2D', 'texture')
    test.eq(held(loaded), false, 'the id is released')
    local cached
    cache:addImageAsync('yellow.png', function(texture) cached = texture end)
    test.eq(cached, got, 'a cached texture comes back before the call returns')
  end},

  {'console: waits, sends only to its clients, runs script commands', function()
    test.eq(console:wait(0), nil, 'no wait')
    console:wait(-3)
    console:send(1, 'not a console client')
    local before = handlers()
    test.eq(console:addCommand('not a table', noop), console, 'returns the console')
    test.eq(handlers(), before, 'no handler taken')
    local args
    test.eq(console:addCommand({name = 'luaping', help = 'answers pong'}, function(fd, text)
      args = text
      console:send(fd, 'pong ' .. text .. '\n')
    end), console, 'returns the console')
    test.eq(console:listenOnTCP(0), true, 'listening')
    local reply = test.console(console:getListenPort(), 'luaping a b')
    console:stop()
    test.eq(args, 'a b', 'the command text')
    test.eq(reply:find('pong a b', 1, true) ~= nil, true, 'answered: ' .. reply)
  end},
}
for _, case in ipairs(rest) do result[#result + 1] = case end
return result
