-- The web view's loading callbacks, the video player's event listener and
-- the experimental tile layer's tile query, from a script.

local director = cc.Director:getInstance()
local scene

local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'
local F4 = '%s has wrong number of arguments: %d, was expecting %d\n '

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local folder = cc.FileUtils:getInstance():fullPathForFilename('yellow.png'):gsub('yellow%.png$', '')
local function write(name, text)
  local f = assert(io.open(folder .. name, 'w'))
  f:write(text)
  f:close()
end

write('page.html', '<p>hello</p>')
-- A 2 x 2 map of 8 x 8 tiles; the last cell is tile 3 flipped vertically
-- (bit 30).
write('small.tmx', [[<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="yellow" tilewidth="8" tileheight="8">
  <image source="yellow.png" width="16" height="16"/>
 </tileset>
 <layer name="ground" width="2" height="2">
  <data encoding="csv">1,0,2,1073741827</data>
 </layer>
</map>
]])

local function webView()
  local web = ccexp.WebView:create()
  web:setContentSize({width = 100, height = 60})
  scene:addChild(web)
  return web
end

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    director:runWithScene(scene)
  end},

  {'a should-start handler decides whether a page loads', function()
    local web = webView()
    local log = {}
    web:setOnShouldStartLoading(function(sender, url)
      test.eq(sender, web, 'sender')
      log[#log + 1] = 'ask ' .. url:match('[^/]*$')
    end)
    web:setOnDidFinishLoading(function(sender, url) log[#log + 1] = 'finish ' .. url:match('[^/]*$') end)
    web:loadFile('page.html')
    test.frames(2)
    test.eq(table.concat(log, ','), 'ask page.html', 'answering nothing stops the load')

    log = {}
    web:setOnShouldStartLoading(function(sender, url)
      log[#log + 1] = 'ask'
      return true
    end)
    web:loadFile('page.html')
    test.frames(2)
    test.eq(table.concat(log, ','), 'ask,finish page.html', 'answering true lets it load')

    for _, answer in ipairs({false, 0, 1}) do
      log = {}
      web:setOnShouldStartLoading(function() return answer end)
      web:loadFile('page.html')
      test.frames(2)
      test.eq(#log, answer == 1 and 1 or 0, 'answer ' .. tostring(answer))
    end
  end},

  {'a second finish handler replaces the first; failures have their own', function()
    local web = webView()
    local log = {}
    web:setOnDidFinishLoading(function() log[#log + 1] = 'first' end)
    web:setOnDidFinishLoading(function(sender, url) log[#log + 1] = 'second' end)
    web:setOnDidFailLoading(function(sender, url)
      test.eq(sender, web, 'fail sender')
      log[#log + 1] = 'fail ' .. url:match('[^/]*$')
    end)
    web:loadFile('page.html')
    test.frames(2)
    web:loadURL('file://' .. folder .. 'missing.html')
    test.frames(2)
    test.eq(table.concat(log, ','), 'second,fail missing.html', 'reports')
    test.eq(raised(web.setOnDidFinishLoading, web), F4:format('ccexp.WebView:setOnDidFinishLoading', 0, 1), 'count')
    test.eq(raised(web.setOnShouldStartLoading, web, print, print),
            F4:format('ccexp.WebView:setOnShouldStartLoading', 2, 1), 'count of two')
  end},

  {'the video player reports its events to the script listener', function()
    local player = ccexp.VideoPlayer:create()
    scene:addChild(player)
    local heard = {}
    player:addEventListener(function() heard[#heard + 1] = 'old' end)
    player:addEventListener(function(sender, event)
      test.eq(sender, player, 'sender')
      heard[#heard + 1] = event
    end)
    player:onPlayEvent(0)
    player:onPlayEvent(1)
    player:onPlayEvent(3)
    test.eq(table.concat(heard, ','), '0,1,3', 'started, paused, completed; the later listener only')
    test.eq(raised(player.addEventListener, player), F4:format('ccexp.VideoPlayer:addEventListener', 0, 1), 'count')
  end},

  {'the experimental tile layer answers GIDs and flags', function()
    local map = ccexp.TMXTiledMap:create('small.tmx')
    test.eq(tolua.type(map), 'ccexp.TMXTiledMap', 'map')
    local layer = map:getLayer('ground')
    test.eq(tolua.type(layer), 'ccexp.TMXLayer', 'layer')
    local cases = {
      -- position, extra argument, gid, flags
      {{x = 0, y = 0}, nil, 1, 0},
      {{x = 1, y = 0}, nil, 0, 0},
      {{x = 1, y = 1}, nil, 3, 0},
      {{x = 1, y = 1}, 0, 3, 1073741824},
      {{x = 0, y = 1}, 7, 2, 0},
      {{}, nil, 1, 0},
    }
    for i, case in ipairs(cases) do
      local gid, flags
      if case[2] == nil then
        gid, flags = layer:getTileGIDAt(case[1])
      else
        gid, flags = layer:getTileGIDAt(case[1], case[2])
      end
      test.eq(gid .. ',' .. flags, case[3] .. ',' .. case[4], 'case ' .. i)
    end
    test.eq(select('#', layer:getTileGIDAt(5)), 0, 'a position that is no table')
    test.eq(select('#', layer:getTileGIDAt({x = 0, y = 0}, 'x')), 0, 'a second argument that is no number')
    test.eq(raised(layer.getTileGIDAt, layer, {x = 2, y = 0}),
            'ccexp.TMXLayer:getTileGIDAt: tile (2, 0) is outside the 2 x 2 layer', 'outside')
    test.eq(raised(layer.getTileGIDAt, layer), F2:format('ccexp.TMXLayer:getTileGIDAt', 0, 1), 'count')
  end},
}
