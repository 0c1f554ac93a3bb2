-- The video player on a real clip, from a script: "clip.mp4" (written by the
-- driver) is red for its first second and blue for its second, with a tone.
-- The widget covers surface pixels x 30..109, y 50..89 (y up); its middle is
-- (70, 185) counted from the top.

local director = cc.Director:getInstance()
local scene, player
local heard = {}

local function colourIs(r, g, b)
  return function()
    local pr, pg, pb = test.pixel(70, 185)
    return math.abs(pr - r) < 48 and math.abs(pg - g) < 48 and math.abs(pb - b) < 48
  end
end
local red, blue = colourIs(255, 0, 0), colourIs(0, 0, 255)

return {
  {'a scene with a player', function()
    scene = cc.Scene:create()
    director:runWithScene(scene)
    player = ccexp.VideoPlayer:create()
    player:setContentSize({width = 80, height = 40})
    player:setAnchorPoint({x = 0, y = 0})
    player:setPosition({x = 30, y = 50})
    player:addEventListener(function(sender, event)
      test.eq(sender, player, 'sender')
      heard[#heard + 1] = event
    end)
    scene:addChild(player)
  end},

  {'it plays, holds the picture while paused, seeks and completes once', function()
    player:play()
    test.eq(#heard, 0, 'nothing to play yet')
    player:setFileName('clip.mp4')
    player:play()
    test.eq(test.waitFor(function() return player:isPlaying() end, 10), true, 'playing once the clip is open')
    test.eq(test.waitFor(red, 10), true, 'red at the start')
    player:pause()
    test.frames(5)
    test.eq(red() and 'red' or table.concat({test.pixel(70, 185)}, ','), 'red', 'the paused picture holds')
    player:seekTo(1.5)
    test.eq(test.waitFor(blue, 10), true, 'blue after seeking to 1.5 s')
    player:resume()
    test.eq(test.waitFor(function() return heard[#heard] == 3 end, 10), true, 'completed')
    test.frames(3)
    test.eq(table.concat(heard, ','), '0,1,0,3', 'started, paused, started, completed')
    test.eq(player:isPlaying(), false, 'not playing after the end')
  end},

  {'played again from the completion it loops; stop ends it without completing', function()
    heard = {}
    local loops = 0
    player:addEventListener(function(sender, event)
      heard[#heard + 1] = event
      if event == 3 then
        loops = loops + 1
        if loops == 1 then player:play() end
      end
    end)
    player:play()
    test.eq(test.waitFor(function() return loops == 1 end, 10), true, 'first end')
    test.eq(test.waitFor(red, 10), true, 'red again after the loop')
    player:stop()
    test.frames(3)
    test.eq(table.concat(heard, ','), '0,3,0,2', 'started, completed, started, stopped')
  end},

  {'a file that is no video reports a failure (event 4)', function()
    heard = {}
    player:setFileName('yellow.png')
    test.eq(test.waitFor(function() return heard[1] == 4 end, 10), true, 'failed')
    player:play()
    test.frames(2)
    test.eq(table.concat(heard, ','), '4', 'and does not play')
  end},

  {'a file that is not there keeps its name and only fails', function()
    heard = {}
    player:setFileName('missing.mp4')
    player:play()
    test.eq(test.waitFor(function() return heard[1] == 4 end, 10), true, 'failed')
    test.frames(2)
    test.eq(table.concat(heard, ','), '4', 'no start before the failure')
    test.eq(player:getFileName(), 'missing.mp4', 'the name the script gave')
  end},
}
