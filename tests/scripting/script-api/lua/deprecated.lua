-- What older scripts use: the geometry classes, CCArray and CCString, the
-- global matrix functions, tolua.cast with the older type names, and the
-- label classes cc.LabelBMFont and cc.LabelTTF.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local F2 = '%s has wrong number of arguments: %d, was expecting %d \n'
local F4 = '%s has wrong number of arguments: %d, was expecting %d\n '
local F5 = '%s has wrong number of arguments: %d, was expecting %d'

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end
local function firstLine(f, ...) return (raised(f, ...):match('^[^\n]*')) end

local folder = cc.FileUtils:getInstance():fullPathForFilename('yellow.png'):gsub('yellow%.png$', '')
local function write(name, text)
  local f = assert(io.open(folder .. name, 'w'))
  f:write(text)
  f:close()
end

-- A bitmap font of two 8 x 8 letters on the yellow image.
write('letters.fnt', table.concat({
  'info face="Letters" size=8 bold=0 italic=0 padding=0,0,0,0',
  'common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1',
  'page id=0 file="yellow.png"',
  'char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15',
  'char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15',
  '',
}, '\n'))

local function sameMatrix(m, n)
  for i = 1, 16 do
    if math.abs(m[i] - n[i]) > 1e-5 then return false end
  end
  return true
end
local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
local MODELVIEW = 0

return {
  {'geometry classes make plain tables', function()
    local cases = {
      {CCPoint, {3, 4}, {x = 3, y = 4}},
      {CCPoint, {}, {x = 0, y = 0}},
      {CCRect, {1, 2, 3, 4}, {x = 1, y = 2, width = 3, height = 4}},
      {CCRect, {}, {x = 0, y = 0, width = 0, height = 0}},
      {CCSize, {5, 6}, {width = 5, height = 6}},
      {CCSize, {}, {width = 0, height = 0}},
    }
    for i, c in ipairs(cases) do
      for _, make in ipairs({function(...) return c[1](...) end, function(...) return c[1]:new(...) end,
                             function(...) return c[1]:new_local(...) end}) do
        local got = make(unpack(c[2]))
        test.eq(type(got), 'table', 'case ' .. i)
        for k, v in pairs(c[3]) do test.eq(got[k], v, 'case ' .. i .. ' ' .. k) end
      end
    end
    for _, bad in ipairs({{CCPoint, 3}, {CCRect, 1, 2, 3}, {CCSize, 'a', 'b'}, {CCPoint, 1, 2, 3}}) do
      test.eq(firstLine(function() return bad[1](unpack(bad, 2)) end), "error in function 'new'.", 'no form')
    end
  end},

  {'CCArray: contents, order and references', function()
    local a, b, c = cc.Node:create(), cc.Node:create(), cc.Node:create()
    local array = CCArray:create()
    test.eq(tolua.type(array), 'CCArray', 'type')
    test.eq(array:count(), 0, 'empty')
    test.eq(array:lastObject(), nil, 'no last')
    test.eq(array:randomObject(), nil, 'no random')
    array:addObject(a)
    array:addObject(b)
    array:insertObject(c, 1)
    test.eq(array:count(), 3, 'count')
    test.eq(array:objectAtIndex(1), c, 'inserted')
    test.eq(tolua.type(array:objectAtIndex(0)), 'cc.Node', 'elements as their own type')
    test.eq(array:indexOfObject(b), 2, 'index')
    test.eq(array:indexOfObject(cc.Node:create()), 4294967295, 'absent')
    test.eq(array:containsObject(c), true, 'contains')
    test.eq(array:lastObject(), b, 'last')
    test.eq(array:objectAtIndex(7), nil, 'beyond the end')
    test.eq(array:objectAtIndex(-1), nil, 'negative')
    array:exchangeObjectAtIndex(0, 2)
    test.eq(array:objectAtIndex(0), b, 'exchanged by index')
    array:exchangeObject(b, a)
    test.eq(array:objectAtIndex(0), a, 'exchanged')
    array:reverseObjects()
    test.eq(array:objectAtIndex(0), b, 'reversed')
    -- A copy holds copies of the elements that can be copied.
    local strings = CCArray:createWithObject(CCString:create('x'))
    strings:addObject(a)
    local copy = CCArray:createWithArray(strings)
    test.eq(copy:count(), 1, 'copied elements')
    test.eq(copy:objectAtIndex(0):getCString(), 'x', 'a string copy')
    test.eq(copy:objectAtIndex(0) == strings:objectAtIndex(0), false, 'not the same string')
    test.eq(copy:isEqualToArray(strings), false, 'other objects')
    test.eq(strings:isEqualToArray(strings), true, 'itself')
    test.eq(CCArray:create():isEqualToArray(strings), true, 'an empty array equals any')
    test.eq(strings:isEqualToArray(CCArray:create()), false, 'a shorter array does not')
    test.eq(CCArray:createWithObject(strings:objectAtIndex(0)):isEqualToArray(CCArray:createWithObject(
      strings:objectAtIndex(0))), true, 'same objects')
    local more = CCArray:createWithObject(a)
    more:addObjectsFromArray(array)
    test.eq(more:count(), 4, 'added from an array')
    more:removeObjectsInArray(array)
    test.eq(more:count(), 1, 'removed one of each of those in an array')

    -- References: added objects are held; removal releases unless told not to.
    local held = a:getReferenceCount()
    local solo = CCArray:createWithCapacity(2)
    test.eq(solo:capacity() >= 2, true, 'capacity')
    solo:addObject(a)
    test.eq(a:getReferenceCount(), held + 1, 'held')
    solo:removeObject(a)
    test.eq(a:getReferenceCount(), held, 'released')
    solo:addObject(a)
    solo:removeObject(a, false)
    test.eq(a:getReferenceCount(), held + 1, 'kept')
    a:release()
    solo:addObject(a)
    solo:addObject(b)
    solo:replaceObjectAtIndex(1, c)
    test.eq(solo:objectAtIndex(1), c, 'replaced')
    solo:removeLastObject()
    solo:fastRemoveObjectAtIndex(0)
    test.eq(solo:count(), 0, 'emptied')
    solo:addObject(c)
    solo:fastRemoveObject(c)
    solo:addObject(c)
    solo:removeObjectAtIndex(0, true)
    solo:addObject(c)
    solo:removeAllObjects()
    solo:reduceMemoryFootprint()
    test.eq(solo:count(), 0, 'all gone')
    test.eq(CCArray:createWithCapacity(4294967295):count(), 0, 'a huge capacity is only a hint')
    test.eq(CCArray:createWithContentsOfFile(folder .. 'missing.plist'):count(), 0, 'missing file')
  end},

  {'CCArray and CCString: type tests and null objects', function()
    local array = CCArray:create()
    local cases = {
      {function() return CCArray.create(array) end, "error in function 'create'."},
      {function() return CCArray:createWithObject(5) end, "error in function 'createWithObject'."},
      {function() return array:count(1) end, "error in function 'count'."},
      {function() return array:addObject('x') end, "error in function 'addObject'."},
      {function() return array:insertObject(cc.Node:create()) end, "error in function 'insertObject'."},
      {function() return array:removeObject(cc.Node:create(), 1) end, "error in function 'removeObject'."},
      {function() return CCArray.count({}) end, "error in function 'count'."},
      {function() return CCString:create(5, 6) end, "error in function 'create'."},
      {function() return CCString.intValue(array) end, "error in function 'intValue'."},
      {function() return CCString:create('a'):compare({}) end, "error in function 'compare'."},
      {function() return CCString:create('a'):isEqual(5) end, "error in function 'isEqual'."},
      {function() return kmGLPushMatrix(1) end, "error in function 'kmGLPushMatrix'."},
      {function() return kmGLPopMatrix({}) end, "error in function 'kmGLPopMatrix'."},
      {function() return kmGLTranslatef(1, 2) end, "error in function 'kmGLTranslatef'."},
      {function() return kmGLLoadMatrix(identity, 1) end, "error in function 'kmGLLoadMatrix'."},
    }
    for i, c in ipairs(cases) do test.eq(firstLine(c[1]), c[2], 'case ' .. i) end
    local dead = CCArray:create()
    test.clearPool()
    test.eq(raised(function() return dead:count() end), "invalid 'self' in function 'count'", 'a dead array')
  end},

  {'CCString values', function()
    local s = CCString:create('42.5')
    test.eq(tolua.type(s), 'CCString', 'type')
    test.eq(s:intValue(), 42, 'int')
    test.eq(s:uintValue(), 42, 'uint')
    test.near(s:floatValue(), 42.5, 1e-6, 'float')
    test.eq(s:doubleValue(), 42.5, 'double')
    test.eq(s:getCString(), '42.5', 'text')
    test.eq(s:length(), 4, 'length')
    test.eq(s:compare('42.5'), 0, 'compare equal')
    test.eq(s:compare('5') < 0, true, 'compare before')
    test.eq(CCString:create('true'):boolValue(), true, 'bool')
    test.eq(CCString:create('0'):boolValue(), false, 'false')
    test.eq(s:isEqual(CCString:create('42.5')), true, 'equal strings')
    test.eq(s:isEqual(cc.Node:create()), false, 'not a string')
    test.eq(CCString:createWithData('abcdef', 3):getCString(), 'abc', 'first bytes')
    test.eq(CCString:createWithData('ab', 100):getCString(), 'ab', 'no more than the text')
    write('words.txt', 'some words')
    test.eq(CCString:createWithContentsOfFile(folder .. 'words.txt'):getCString(), 'some words', 'file')
    local array = CCArray:createWithObject(s)
    test.eq(tolua.type(array:objectAtIndex(0)), 'CCString', 'a string element')
  end},

  {'matrix functions on the model-view stack', function()
    director:loadIdentityMatrix(MODELVIEW)
    kmGLPushMatrix()
    kmGLTranslatef(10, 20, 30)
    local top = director:getMatrix(MODELVIEW)
    test.eq(top[13] .. ',' .. top[14] .. ',' .. top[15], '10,20,30', 'translated')
    kmGLLoadMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})
    top = director:getMatrix(MODELVIEW)
    test.eq(top[13] .. ',' .. top[14] .. ',' .. top[15], '5,6,7', 'loaded')
    kmGLLoadMatrix({2, 0, 0, 0, 0, 3})
    test.eq(sameMatrix(director:getMatrix(MODELVIEW), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), true,
            'short table over the identity')
    local long = {}
    for i = 1, 20 do long[i] = identity[i] or 99 end
    kmGLLoadMatrix(long)
    test.eq(sameMatrix(director:getMatrix(MODELVIEW), identity), true, 'numbers after the sixteenth ignored')
    test.eq(firstLine(kmGLLoadMatrix, {1, 0, 'x', 0}), "error in function 'kmGLLoadMatrix'.", 'not a number')
    test.eq(sameMatrix(director:getMatrix(MODELVIEW), identity), true, 'unchanged')
    kmGLPopMatrix()
    test.eq(sameMatrix(director:getMatrix(MODELVIEW), identity), true, 'popped')
  end},

  {'tolua.cast with the older names', function()
    local label = cc.LabelTTF:create()
    local node = cc.Node:create()
    node:addChild(label)
    local child = node:getChildren()[1]
    test.eq(tolua.type(tolua.cast(child, 'LabelTTF')), 'cc.LabelTTF', 'bare class name')
    local sprite = cc.Sprite:create('yellow.png')
    test.eq(tolua.type(tolua.cast(sprite, 'cc.Sprite')), 'cc.Sprite', 'script type unchanged')
    test.eq(tolua.type(tolua.cast(sprite, 'CCSprite')), 'cc.Sprite', 'older name')
    test.eq(tolua.type(tolua.cast(node, 'CCNode')), 'cc.Node', 'older base name')
    test.eq(tolua.type(tolua.cast(sprite, 'CCNode')), 'cc.Sprite', 'an object keeps its own type')
    local array = CCArray:create()
    test.eq(tolua.type(tolua.cast(array, 'CCArray')), 'CCArray', 'CCArray kept')
    test.eq(tolua.cast(sprite, 'CCNoSuchThing'), nil, 'unknown older name')
    test.eq(tolua.cast(sprite, 'NoSuchThing'), nil, 'unknown name')
  end},

  {'cc.LabelBMFont', function()
    local empty = cc.LabelBMFont:create()
    test.eq(tolua.type(empty), 'cc.LabelBMFont', 'empty label')
    test.eq(tolua.type(cc.LabelBMFont:new()), 'cc.LabelBMFont', 'new')
    test.eq(cc.LabelBMFont:create('A', 'missing.fnt'), nil, 'missing font')
    local label = cc.LabelBMFont:create('AB', 'letters.fnt')
    test.eq(label:getString(), 'AB', 'text')
    test.eq(label:getFntFile(), 'letters.fnt', 'font file')
    test.eq(label:getContentSize().width, 16, 'two letters wide')
    test.eq(tolua.type(label:getLetter(1)), 'cc.Sprite', 'a letter')
    test.eq(label:getLetter(5), nil, 'no such letter')
    label:setString('A')
    test.eq(label:getString(), 'A', 'set text')
    local wide = cc.LabelBMFont:create('AB', 'letters.fnt', 40, 1, {x = 0, y = 0})
    test.eq(wide:getString(), 'AB', 'all five arguments')
    test.eq(empty:initWithString('B', 'letters.fnt'), true, 'init')
    test.eq(empty:getString(), 'B', 'init text')
    empty:setFntFile('letters.fnt')
    empty:setAlignment(2)
    empty:setWidth(30)
    empty:setLineBreakWithoutSpace(true)
    empty:setOpacityModifyRGB(false)
    test.eq(empty:isOpacityModifyRGB(), false, 'opacity flag')
    empty:setBlendFunc({src = 1, dst = 0})
    local blend = empty:getBlendFunc()
    test.eq(blend.src .. ',' .. blend.dst, '1,0', 'blend function')
    test.eq(empty:getPosition(), 0, 'a node')
    empty:setString(5)
    test.eq(empty:getString(), '5', 'numbers read as text')
    empty:setString({})
    test.eq(empty:getString(), '5', 'a table changes nothing')
    scene:addChild(label)
    test.frames(1)
    label:removeFromParent()

    label = cc.LabelBMFont:create('AB', 'letters.fnt')
    local name = 'cc.LabelBMFont:'
    local counts = {
      {function() cc.LabelBMFont:create('A') end, F5, name .. 'create', 1, 0},
      {function() cc.LabelBMFont:create({}, 'letters.fnt') end, F5, name .. 'create', 2, 0},
      {function() cc.LabelBMFont:new(1) end, F2, name .. 'new', 1, 0},
      {function() label:initWithString('A') end, F2, name .. 'initWithString', 1, 2},
      {function() label:setString() end, F2, name .. 'setString', 0, 1},
      {function() label:getString(1) end, F2, name .. 'getString', 1, 0},
      {function() label:setFntFile('a', {}, 1) end, F2, name .. 'setFntFile', 3, 1},
      {function() label:getLetter() end, F2, name .. 'getLetter', 0, 1},
      {function() label:setBlendFunc() end, F2, name .. 'setBlendFunc', 0, 1},
      {function() label:getBlendFunc(1) end, F2, name .. 'getBlendFunc', 1, 0},
    }
    for i, c in ipairs(counts) do
      test.eq(raised(c[1]), string.format(c[2], c[3], c[4], c[5]), 'count case ' .. i)
    end
    test.eq(raised(label.setBlendFunc, label, 5),
            "invalid arguments in function 'lua_e2d_LabelBMFont_setBlendFunc'", 'not a blend function')
    test.eq(raised(label.setString, cc.Node:create(), 'x'), "invalid 'self' in function 'cc.LabelBMFont:setString'",
            'not a label')
  end},

  {'cc.LabelTTF', function()
    local label = cc.LabelTTF:create('Hello', 'Arial', 20)
    test.eq(tolua.type(label), 'cc.LabelTTF', 'type')
    test.eq(label:getHorizontalAlignment(), 1, 'create centres')
    test.eq(label:getVerticalAlignment(), 0, 'top')
    test.eq(label:getString(), 'Hello', 'text')
    test.eq(label:getFontName(), 'Arial', 'font')
    test.eq(label:getFontSize(), 20, 'size')
    test.eq(label:initWithString('Again', 'Arial', 20), true, 'init')
    test.eq(label:getHorizontalAlignment(), 0, 'init aligns left')
    local boxed = cc.LabelTTF:create('Box', 'Arial', 12, {width = 50, height = 20}, 2, 1)
    local size = boxed:getDimensions()
    test.eq(size.width .. 'x' .. size.height, '50x20', 'dimensions')
    test.eq(boxed:getHorizontalAlignment() .. ',' .. boxed:getVerticalAlignment(), '2,1', 'alignments')
    test.eq(tolua.type(cc.LabelTTF:new()), 'cc.LabelTTF', 'new')
    test.eq(cc.LabelTTF:create():getString(), '', 'empty')

    local defined = cc.LabelTTF:createWithFontDefinition('Def', {fontName = 'Arial', fontSize = 14})
    test.eq(defined:getFontSize(), 14, 'from a definition')
    test.eq(defined:getTextDefinition().fontName, 'Arial', 'definition read back')
    test.eq(defined:initWithStringAndTextDefinition('Re', {fontSize = 18}), true, 'init from a definition')
    test.eq(defined:getFontSize(), 18, 'its size')

    label:setString('Bye')
    label:setFontName('Serif')
    label:setFontSize(16)
    label:setDimensions({width = 80, height = 30})
    label:setHorizontalAlignment(2)
    label:setVerticalAlignment(2)
    test.eq(label:getString() .. ' ' .. label:getFontName() .. ' ' .. label:getFontSize(), 'Bye Serif 16', 'set')
    test.eq(label:getDimensions().width, 80, 'set dimensions')
    test.eq(label:getHorizontalAlignment() .. label:getVerticalAlignment(), '22', 'set alignments')
    label:setFontFillColor({r = 255, g = 0, b = 0})
    label:setFontFillColor({r = 0, g = 255, b = 0}, false)
    test.eq(label:getTextDefinition().fontFillColor.g, 255, 'fill colour, update flag ignored')
    label:setFontFillColor({r = 0, g = 0, b = 255}, 'no')
    test.eq(label:getTextDefinition().fontFillColor.g, 255, 'a flag that is no boolean changes nothing')
    label:enableShadow({width = 2, height = -2}, 0.5, 1)
    label:enableShadow({width = 2, height = -2}, 0.5, 1, false)
    label:disableShadow()
    label:enableStroke({r = 1, g = 2, b = 3}, 2, true)
    label:disableStroke(false)
    local definition = label:getTextDefinition()
    definition.fontSize = 24
    label:setTextDefinition(definition)
    test.eq(label:getFontSize(), 24, 'definition set')
    label:setFlippedX(true)
    label:setFlippedY(false)
    label:setBlendFunc({src = 0x302, dst = 0x303})
    test.eq(label:getBlendFunc().dst, 0x303, 'blend function')
    scene:addChild(label)
    test.frames(1)
    label:removeFromParent()

    label = cc.LabelTTF:create('Hello', 'Arial', 20)
    local name = 'cc.LabelTTF:'
    local counts = {
      {function() cc.LabelTTF:create('a', 'Arial') end, F5, name .. 'create', 2, 0},
      {function() cc.LabelTTF:create('a', 'Arial', 'big') end, F5, name .. 'create', 3, 0},
      {function() cc.LabelTTF:create('a', 'Arial', 1, {}, 0, 0, 0) end, F5, name .. 'create', 7, 0},
      {function() cc.LabelTTF:createWithFontDefinition('a') end, F4, name .. 'createWithFontDefinition', 1, 2},
      {function() label:initWithString('a', 'b') end, F2, name .. 'initWithString', 2, 3},
      {function() label:initWithStringAndTextDefinition('a') end, F2, name .. 'initWithStringAndTextDefinition', 1,
       2},
      {function() label:setFontSize() end, F2, name .. 'setFontSize', 0, 1},
      {function() label:getFontSize(1) end, F2, name .. 'getFontSize', 1, 0},
      {function() label:setFontFillColor() end, F2, name .. 'setFontFillColor', 0, 1},
      {function() label:enableShadow({}, 1) end, F2, name .. 'enableShadow', 2, 3},
      {function() label:disableShadow(true, true) end, F2, name .. 'disableShadow', 2, 0},
      {function() label:enableStroke({}) end, F2, name .. 'enableStroke', 1, 2},
      {function() label:disableStroke(1, 2) end, F2, name .. 'disableStroke', 2, 0},
      {function() label:setFlippedX() end, F2, name .. 'setFlippedX', 0, 1},
      {function() label:getTextDefinition(1) end, F2, name .. 'getTextDefinition', 1, 0},
    }
    for i, c in ipairs(counts) do
      test.eq(raised(c[1]), string.format(c[2], c[3], c[4], c[5]), 'count case ' .. i)
    end
    test.eq(raised(label.setBlendFunc, label, 'x'), "invalid arguments in function 'lua_e2d_LabelTTF_setBlendFunc'",
            'not a blend function')
    local size = label:getFontSize()
    label:setFontSize('huge')
    test.eq(label:getFontSize(), size, 'a failed read changes nothing')
  end},
}
