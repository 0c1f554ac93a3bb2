-- Which native overload a generated function calls: by the number of
-- arguments first, then by their script kinds (exact kinds before looser
-- conversions such as numeric strings).

local function node() return cc.Node:create() end

local cases = {
  -- {what, call, check}
  {'addChild(child) keeps the tag and z order', function(p, c) p:addChild(c) end,
   function(p, c) return c:getTag() == -1 and c:getLocalZOrder() == 0 and c:getParent() == p end},
  {'addChild(child, z)', function(p, c) p:addChild(c, 5) end,
   function(p, c) return c:getLocalZOrder() == 5 and c:getTag() == -1 end},
  {'addChild(child, z, number) sets the tag', function(p, c) p:addChild(c, 2, 42) end,
   function(p, c) return c:getTag() == 42 and c:getName() == '' end},
  {'addChild(child, z, string) sets the name', function(p, c) p:addChild(c, 2, 'kid') end,
   function(p, c) return c:getName() == 'kid' and c:getTag() == -1 end},
  {'setPosition(x, y)', function(p) p:setPosition(3, 4) end,
   function(p) return p:getPositionX() == 3 and p:getPositionY() == 4 end},
  {'setPosition(point table)', function(p) p:setPosition({x = 5, y = 6}) end,
   function(p) return p:getPositionX() == 5 and p:getPositionY() == 6 end},
  {'setScale(s)', function(p) p:setScale(2) end,
   function(p) return p:getScaleX() == 2 and p:getScaleY() == 2 end},
  {'setScale(sx, sy)', function(p) p:setScale(2, 3) end,
   function(p) return p:getScaleX() == 2 and p:getScaleY() == 3 end},
  {'a numeric string converts where a number is expected', function(p) p:setPositionX('12') end,
   function(p) return p:getPositionX() == 12 end},
  {'a default argument may be left out', function(p, c) p:addChild(c); p:removeChild(c) end,
   function(p, c) return c:getParent() == nil and p:getChildrenCount() == 0 end},
  {'or given', function(p, c) p:addChild(c); p:removeChild(c, false) end,
   function(p, c) return c:getParent() == nil end},
  {'an object argument, then nil for a null object', function(p, c)
     p:setUserObject(c)
     test.eq(p:getUserObject(), c, 'set')
     p:setUserObject(nil)
   end,
   function(p) return p:getUserObject() == nil end},
}

local result = {}
for _, case in ipairs(cases) do
  result[#result + 1] = {case[1], function()
    local parent, child = node(), node()
    case[2](parent, child)
    test.eq(case[3](parent, child), true, case[1])
  end}
end

local function sprite() return cc.Sprite:create('yellow.png') end

local more = {
  {'Sprite:create by count: none, a file, a file and a rectangle', function()
    test.eq(sprite():getContentSize().width, 16, 'file')
    local empty = cc.Sprite:create()
    test.eq(empty:getContentSize().width, 0, 'no argument')
    local part = cc.Sprite:create('yellow.png', {x = 0, y = 0, width = 4, height = 6})
    test.eq(part:getContentSize().height, 6, 'rectangle')
  end},
  {'setTexture(file name) and setTexture(texture)', function()
    local s = sprite()
    s:setTexture('magenta.png')
    local magenta = s:getTexture()
    test.eq(magenta:getPixelsWide(), 16, 'by name')
    local other = sprite()
    other:setTexture(magenta)
    test.eq(other:getTexture(), magenta, 'by object')
  end},
  {'setSpriteFrame(name) and setSpriteFrame(frame)', function()
    cc.SpriteFrameCache:getInstance():addSpriteFramesWithFile('sheet.plist')
    local s = sprite()
    s:setSpriteFrame('white')
    test.eq(s:getContentSize().width, 8, 'by name')
    local frame = cc.SpriteFrameCache:getInstance():getSpriteFrameByName('red')
    s:setSpriteFrame(frame)
    test.eq(s:isFrameDisplayed(frame), true, 'by object')
  end},
  {'LayerColor:create with none, one and three arguments', function()
    test.eq(cc.LayerColor:create():getOpacity(), 0, 'none: transparent black')
    local red = cc.LayerColor:create({r = 255, g = 0, b = 0, a = 128})
    test.eq(red:getColor().r, 255, 'colour')
    test.eq(red:getOpacity(), 128, 'alpha')
    local small = cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}, 30, 20)
    test.eq(small:getContentSize().width, 30, 'width')
    test.eq(small:getContentSize().height, 20, 'height')
  end},
  {'a method found several classes up reaches the object', function()
    local gradient = cc.LayerGradient:create()
    gradient:setPosition(7, 8)
    test.eq(gradient:getPositionX(), 7, 'LayerGradient -> LayerColor -> Layer -> Node')
    local transition = cc.TransitionProgressRadialCCW:create(1, cc.Scene:create())
    transition:setPosition(9, 10)
    test.eq(transition:getPositionY(), 10, 'four script classes up')
  end},
  {'an override left to the base still runs the object\'s own code', function()
    -- Sprite overrides setPosition; the generated cc.Node:setPosition calls
    -- it through the object.
    local s = sprite()
    test.eq(rawget(getmetatable(s), 'setPosition'), nil, 'no cc.Sprite:setPosition')
    s:setPosition(1, 2)
    test.eq(s:getPositionX(), 1, 'x')
  end},
}
for _, case in ipairs(more) do result[#result + 1] = case end
return result
