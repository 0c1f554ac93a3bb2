-- The audio engine's script additions (finish callbacks, profile fields)
-- and cc.SimpleAudioEngine, on OpenAL's silent output.

-- A mono 16-bit PCM WAV of n frames of silence at 22050 Hz.
local function wav(frames)
  local function u32(v) return string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256, math.floor(v / 16777216) % 256) end
  local function u16(v) return string.char(v % 256, math.floor(v / 256) % 256) end
  local data = string.rep('\0\0', frames)
  return 'RIFF' .. u32(36 + #data) .. 'WAVE' .. 'fmt ' .. u32(16) .. u16(1) .. u16(1) .. u32(22050) ..
         u32(44100) .. u16(2) .. u16(16) .. 'data' .. u32(#data) .. data
end

test.writeFile('short.wav', wav(2205))  -- 0.1 s
test.writeFile('long.wav', wav(110250)) -- 5 s

-- Script functions held by handler id (released ids leave the table).
local function handlerCount()
  local count = 0
  for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do count = count + 1 end
  return count
end

local engine = ccexp.AudioEngine

return {
  {'a finished sound calls its callback once with its id and path', function()
    local id = engine:play2d('short.wav')
    test.eq(type(id) == 'number' and id >= 0, true, 'sound started')
    local calls = {}
    local before = handlerCount()
    engine:setFinishCallback(id, function(...)
      table.insert(calls, {args = {...}, state = engine:getState(id)})
    end)
    test.eq(handlerCount(), before + 1, 'function held')
    test.eq(test.waitFor(function() return #calls > 0 end, 10), true, 'callback')
    test.frames(5)
    test.eq(#calls, 1, 'called once')
    test.eq(calls[1].args[1], id, 'id')
    test.eq(calls[1].args[2]:sub(-9), 'short.wav', 'path')
    test.eq(calls[1].state, -1, 'no record during the callback')
    test.eq(handlerCount(), before, 'function released after its call')
  end},

  {'a stopped sound never calls back and its function is released', function()
    local id = engine:play2d('long.wav')
    local called = false
    local before = handlerCount()
    engine:setFinishCallback(id, function() called = true end)
    test.waitFor(function() return engine:getState(id) == 1 end, 5)
    engine:stop(id)
    local settle = test.clock() + 0.3
    test.waitFor(function() return test.clock() > settle end, 2)
    test.eq(called, false, 'callback')
    test.eq(engine:getState(id), -1, 'stopped')
    test.eq(handlerCount(), before, 'function released')
  end},

  {'setFinishCallback checks its arguments', function()
    local cases = {
      {function() engine:setFinishCallback(1) end,
       'ccexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2'},
      {function() engine:setFinishCallback('x', function() end) end, 'audio id must be a number'},
      {function() engine:setFinishCallback(1, 2) end, 'callback must be a function'},
    }
    for _, case in ipairs(cases) do
      local message = test.fails(case[1])
      test.eq(message:find(case[2], 1, true) ~= nil, true, message)
    end
    local before = handlerCount()
    engine:setFinishCallback(987654, function() end)
    test.eq(handlerCount(), before, 'an id without a sound keeps nothing')
  end},

  {'profile fields read and write through', function()
    local profile = engine:getDefaultProfile()
    local saved = {profile.name, profile.maxInstances, profile.minDelay}
    profile.name = 'effects'
    profile.maxInstances = 3.9
    profile.minDelay = 0.25
    test.eq(profile.name, 'effects', 'name')
    test.eq(profile.maxInstances, 3, 'max instances truncated')
    test.eq(profile.minDelay, 0.25, 'min delay')
    test.eq(engine:getDefaultProfile().maxInstances, 3, 'the engine\'s own profile changed')
    test.fails(function() profile.name = {} end)
    profile.name, profile.maxInstances, profile.minDelay = saved[1], saved[2], saved[3]
  end},

  {'cc.SimpleAudioEngine plays effects and music with defaults', function()
    local simple = cc.SimpleAudioEngine:getInstance()
    test.eq(tolua.type(simple), 'cc.SimpleAudioEngine', 'type')
    local effect = simple:playEffect('short.wav', true)
    test.eq(type(effect), 'number', 'effect id')
    simple:stopEffect(effect)
    simple:setEffectsVolume(0.5)
    test.near(simple:getEffectsVolume(), 0.5, 0.001, 'effects volume')
    simple:playMusic('long.wav')
    test.eq(simple:willPlayMusic(), true, 'music will play')
    simple:stopMusic(true)
    simple:stopMusic()
    local cases = {
      {function() simple:playMusic() end,
       'cc.SimpleAudioEngine:playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n'},
      {function() simple:playEffect({}) end,
       "invalid arguments in function 'lua_e2d_simplesound_SimpleAudioEngine_playEffect'"},
      {function() cc.SimpleAudioEngine:destroyInstance(1) end,
       'cc.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0\n '},
    }
    for _, case in ipairs(cases) do
      local message = test.fails(case[1])
      test.eq(message:find(case[2], 1, true) ~= nil, true, message)
    end
    cc.SimpleAudioEngine:destroyInstance()
  end},
}
