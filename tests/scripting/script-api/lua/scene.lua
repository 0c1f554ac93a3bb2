-- A scene built the way a game script builds one, read back from the frame.
-- The view is 256 x 256 points, one pixel each; test.pixel counts y from the
-- top, positions count it from the bottom.

local director = cc.Director:getInstance()
local scene, mover, label, ticks

-- Pixel coordinates of a position.
local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end

return {
  {'director and scene', function()
    test.eq(cc.Director:getInstance(), director, 'the director keeps one script value')
    scene = cc.Scene:create()
    test.eq(tolua.type(scene), 'cc.Scene', 'scene type')
    local background = cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255})
    scene:addChild(background, -1)
    director:runWithScene(scene)
  end},

  {'a sprite from a file, found again in the texture cache', function()
    local sprite = cc.Sprite:create('yellow.png')
    test.eq(tolua.type(sprite), 'cc.Sprite', 'sprite type')
    sprite:setPosition(40, 40)
    scene:addChild(sprite)
    local cache = director:getTextureCache()
    local path = cc.FileUtils:getInstance():fullPathForFilename('yellow.png')
    local texture = cache:getTextureForKey(path)
    test.eq(tolua.type(texture), 'cc.Texture2D', 'cached texture')
    test.eq(texture, sprite:getTexture(), 'the cache and the sprite share the texture')
    test.eq(texture:getPixelsWide(), 16, 'texture width')
  end},

  {'sprites from sheet frames', function()
    cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile('sheet.plist')
    local green = cc.Sprite:createWithSpriteFrameName('green')
    green:setPosition({x = 80, y = 40})
    scene:addChild(green, 1, 7)
    local frame = cc.SpriteFrameCache:getInstance():getSpriteFrameByName('blue')
    local blue = cc.Sprite:createWithSpriteFrame(frame)
    blue:setPosition(120, 40)
    blue:setScale(2)
    scene:addChild(blue, 1, 'blue')
    test.eq(scene:getChildByTag(7), green, 'found by tag')
    test.eq(scene:getChildByName('blue'), blue, 'found by name')
  end},

  {'actions: MoveBy then MoveBy in a sequence', function()
    mover = cc.Sprite:create('magenta.png')
    mover:setPosition(40, 100)
    scene:addChild(mover)
    local right = cc.MoveBy:create(0.05, {x = 60, y = 0})
    local up = cc.MoveBy:create(0.05, {x = 0, y = 40})
    local sequence = cc.Sequence:createWithTwoActions(right, up)
    test.eq(tolua.type(sequence), 'cc.Sequence', 'sequence type')
    test.near(sequence:getDuration(), 0.1, 1e-6, 'sequence duration')
    mover:runAction(sequence)
    test.eq(mover:getNumberOfRunningActions(), 1, 'running actions')
  end},

  {'a label', function()
    label = cc.Label:createWithSystemFont('E2D', 'DejaVu Sans', 32)
    label:setPosition(128, 200)
    label:setTextColor({r = 255, g = 255, b = 255, a = 255})
    scene:addChild(label)
    test.eq(label:getString(), 'E2D', 'label text')
  end},

  {'a scheduler entry', function()
    local scheduler = director:getScheduler()
    test.eq(scheduler, director:getScheduler(), 'one scheduler')
    test.eq(scheduler:getTimeScale(), 1, 'time scale')
    -- Script functions are scheduled through the hand-written
    -- scheduleScriptFunc (a handler id from a script function); the
    -- generated API leaves it out.
    if cc.Scheduler.scheduleScriptFunc then
      ticks = 0
      scheduler:scheduleScriptFunc(function() ticks = ticks + 1 end, 0, false)
    end
  end},

  {'frames draw what the script built', function()
    test.frames(12)
    isColorAt(40, 40, 255, 255, 0, 'file sprite')
    isColorAt(80, 40, 0, 255, 0, 'green frame')
    isColorAt(120 - 6, 40 - 6, 0, 0, 255, 'scaled blue frame')
    isColorAt(120 + 6, 40 + 6, 0, 0, 255, 'scaled blue frame')
    isColorAt(40, 100, 0, 0, 0, 'where the mover started')
    isColorAt(100, 140, 255, 0, 255, 'where the sequence left it')
    local x, y = mover:getPosition()
    test.near(x, 100, 0.01, 'mover x')
    test.near(y, 140, 0.01, 'mover y')
    test.eq(mover:getNumberOfRunningActions(), 0, 'the sequence is done')
    local lit = 0
    for x = 96, 160, 2 do
      for y = 36, 76, 2 do
        local r = test.pixel(x, y)
        if r > 128 then lit = lit + 1 end
      end
    end
    test.eq(lit > 10, true, 'label pixels drawn')
    if ticks then
      test.eq(ticks >= 10, true, 'scheduler entry ran every frame')
    end
  end},
}
