-- The web view (loading callbacks, scripts, the bridge scheme, a page on
-- screen), the video player's event listener and the experimental tile
-- layer's tile query, from a script. Web pages take about half a second to
-- show, so their cases wait for what they expect.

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

-- A web view of 100 x 60 at (20, 30): its page covers view pixels x 20 to
-- 119 and y 166 to 225 (from the top).
local function webView()
  local web = ccexp.WebView:create()
  web:setContentSize({width = 100, height = 60})
  web:setAnchorPoint({x = 0, y = 0})
  web:setPosition({x = 20, y = 30})
  scene:addChild(web)
  return web
end

-- The script's result once it arrives (false when it failed).
local function evaluate(web, script)
  local done, value = false, nil
  web:evaluateJS(script, function(sender, result)
    test.eq(sender, web, 'script sender')
    done, value = true, result
  end)
  assert(test.waitFor(function() return done end, 30), 'no answer to ' .. script)
  if value == nil then return false end
  return value
end

local function isRgb(x, y, r, g, b)
  local pr, pg, pb = test.pixel(x, y)
  return math.abs(pr - r) <= 8 and math.abs(pg - g) <= 8 and math.abs(pb - b) <= 8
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
    assert(test.waitFor(function() return #log > 0 end, 30), 'asked')
    test.eq(evaluate(web, 'document.body ? document.body.textContent : ""'), '', 'nothing loaded')
    test.eq(table.concat(log, ','), 'ask page.html', 'answering nothing stops the load')

    log = {}
    web:setOnShouldStartLoading(function(sender, url)
      log[#log + 1] = 'ask'
      return true
    end)
    web:loadFile('page.html')
    assert(test.waitFor(function() return #log >= 2 end, 30), 'loaded')
    test.eq(table.concat(log, ','), 'ask,finish page.html', 'answering true lets it load')

    for _, answer in ipairs({false, 0, 1}) do
      log = {}
      local asked = false
      web:setOnShouldStartLoading(function() asked = true return answer end)
      web:loadFile('page.html')
      assert(test.waitFor(function() return asked and (answer ~= 1 or #log == 1) end, 30), 'answer ' .. tostring(answer))
      evaluate(web, '0')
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
    assert(test.waitFor(function() return #log == 1 end, 30), 'finished')
    web:loadURL(test.refusedUrl('/missing.html'))
    assert(test.waitFor(function() return #log == 2 end, 30), 'failed')
    test.eq(table.concat(log, ','), 'second,fail missing.html', 'reports')
    test.eq(raised(web.setOnDidFinishLoading, web), F4:format('ccexp.WebView:setOnDidFinishLoading', 0, 1), 'count')
    test.eq(raised(web.setOnShouldStartLoading, web, print, print),
            F4:format('ccexp.WebView:setOnShouldStartLoading', 2, 1), 'count of two')
  end},

  {'a page is painted, answers scripts and calls the script through the bridge', function()
    local web = webView()
    local finished, bridged = {}, {}
    web:setOnDidFinishLoading(function(sender, url) finished[#finished + 1] = url end)
    web:setOnJSCallback(function(sender, url)
      test.eq(sender, web, 'bridge sender')
      bridged[#bridged + 1] = url
    end)
    web:setJavascriptInterfaceScheme('game')

    -- From the loopback server.
    local url = test.httpUrl('/text')
    web:loadURL(url)
    assert(test.waitFor(function() return finished[1] == url end, 30), 'served page')
    test.eq(evaluate(web, 'document.body.textContent'), 'hello', 'served text')
    test.eq(evaluate(web, '1+2'), '3', 'sum')
    test.eq(evaluate(web, 'throw 1'), false, 'a failing script')

    -- A string with a link over the whole page.
    web:loadHTMLString("<body style='margin:0'><a href='game://buy?item=3' style='display:block;" ..
                       "height:100%;background:#00ff00'>buy</a></body>")
    assert(test.waitFor(function() return #finished == 2 end, 30), 'string page')
    assert(test.waitFor(function() return isRgb(70, 196, 0, 255, 0) end, 30), 'the page on screen')
    test.isColor(10, 196, 0, 0, 0, 'beside the view')
    test.touch('began', 1, 70, 196)
    test.touch('ended', 1, 70, 196)
    assert(test.waitFor(function() return #bridged == 1 end, 30), 'bridged')
    test.eq(bridged[1], 'game://buy?item=3', 'bridge URL')
    test.eq(evaluate(web, 'document.links.length'), '1', 'the page stays')
    test.eq(#finished, 2, 'nothing else loaded')
    test.eq(raised(web.evaluateJS, web), F4:format('ccexp.WebView:evaluateJS', 0, 1), 'count')
    web:removeFromParent()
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
