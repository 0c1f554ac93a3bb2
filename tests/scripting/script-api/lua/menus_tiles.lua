-- Menus from scripts (tap handlers, item creators, layouts), tile GIDs and
-- tile properties of a map, and polygons traced around an image.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
director:runWithScene(scene)
test.frames(1)

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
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

-- A 3 x 2 map of 8 x 8 tiles cut from the 16 x 16 yellow image; the last
-- cell is tile 4 flipped horizontally (bit 31); tile 2 has properties.
write('map.tmx', [[<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="3" height="2" tilewidth="8" tileheight="8">
 <tileset firstgid="1" name="yellow" tilewidth="8" tileheight="8">
  <image source="yellow.png" width="16" height="16"/>
  <tile id="1"><properties><property name="kind" value="wall"/></properties></tile>
 </tileset>
 <layer name="ground" width="3" height="2">
  <data encoding="csv">1,2,3,0,1,2147483652</data>
 </layer>
</map>
]])

local function pointOf(node)
  local x, y = node:getPosition()
  return x .. ',' .. y
end

return {
  {'menu items call their tap handler with the tag and the item', function()
    local item = cc.MenuItemFont:create('Tap')
    test.eq(tolua.type(item), 'cc.MenuItemFont', 'type')
    item:setTag(42)
    local taps = {}
    item:registerScriptTapHandler(function(tag, sender) taps[#taps + 1] = {tag, sender} end)
    local menu = cc.Menu:create(item)
    test.eq(tolua.type(menu), 'cc.Menu', 'menu')
    menu:setPosition(128, 128)
    item:setPosition(0, 0)
    scene:addChild(menu)
    test.frames(1)
    item:activate()
    test.eq(#taps, 1, 'one tap')
    test.eq(taps[1][1], 42, 'the tag')
    test.eq(taps[1][2], item, 'the item')
    -- A touch on the item activates it as well.
    test.touch('began', 1, 128, 128)
    test.touch('ended', 1, 128, 128)
    test.eq(#taps, 2, 'touched')
    item:registerScriptTapHandler(function() taps[#taps + 1] = 'second' end)
    item:activate()
    test.eq(taps[3], 'second', 'the second handler replaced the first')
    item:unregisterScriptTapHandler()
    item:activate()
    test.eq(#taps, 3, 'unregistered')
    menu:removeFromParent()
  end},

  {'item creators and their argument forms', function()
    test.eq(tolua.type(cc.MenuItemImage:create()), 'cc.MenuItemImage', 'no files')
    local image = cc.MenuItemImage:create('yellow.png', 'magenta.png')
    test.eq(image:getContentSize().width, 16, 'two files')
    test.eq(tolua.type(cc.MenuItemImage:create('yellow.png', 'magenta.png', 'yellow.png')), 'cc.MenuItemImage',
            'three files')
    local label = cc.Label:create()
    local labelItem = cc.MenuItemLabel:create(label)
    test.eq(tolua.type(labelItem), 'cc.MenuItemLabel', 'label item')
    test.eq(labelItem:getLabel(), label, 'its label')
    local normal, selected = cc.Sprite:create('yellow.png'), cc.Sprite:create('magenta.png')
    local spriteItem = cc.MenuItemSprite:create(normal, selected)
    test.eq(tolua.type(spriteItem), 'cc.MenuItemSprite', 'sprite item')
    test.eq(spriteItem:getDisabledImage(), nil, 'no disabled image')
    local disabled = cc.Sprite:create('yellow.png')
    test.eq(cc.MenuItemSprite:create(cc.Sprite:create('yellow.png'), cc.Sprite:create('yellow.png'), disabled)
              :getDisabledImage(), disabled, 'disabled image')
    local a, b = cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b')
    local toggle = cc.MenuItemToggle:create(a, nil, b, 5)
    test.eq(tolua.type(toggle), 'cc.MenuItemToggle', 'toggle')
    test.eq(toggle:getSelectedIndex(), 0, 'the first selected')
    test.eq(toggle:getSelectedItem(), a, 'first item')
    toggle:activate()
    test.eq(toggle:getSelectedItem(), b, 'the nil was skipped')
    local c, d = cc.MenuItemFont:create('c'), cc.MenuItemFont:create('d')
    local menu = cc.Menu:create(c, nil, d, 'text')
    test.eq(#menu:getChildren(), 2, 'nil and other values skipped in a menu')
    test.eq(menu:getChildren()[2], d, 'in order')
    test.eq(#cc.Menu:create():getChildren(), 0, 'an empty menu')

    local counts = {
      {function() cc.MenuItemImage:create('a') end, F1, 'cc.MenuItemImage:create', 1, 0},
      {function() cc.MenuItemImage:create('a', 'b', 'c', 'd') end, F1, 'cc.MenuItemImage:create', 4, 0},
      {function() cc.MenuItemLabel:create() end, F1, 'cc.MenuItemLabel:create', 0, 1},
      {function() cc.MenuItemFont:create('a', 'b') end, F1, 'cc.MenuItemFont:create', 2, 1},
      {function() cc.MenuItemSprite:create(normal) end, F1, 'cc.MenuItemSprite:create', 1, 3},
      {function() cc.MenuItemToggle:create() end, F1, 'cc.MenuItemToggle:create', 0, 1},
      {function() a:registerScriptTapHandler() end, F1, 'cc.MenuItem:registerScriptTapHandler', 0, 1},
      {function() a:unregisterScriptTapHandler(1) end, F1, 'cc.MenuItem:unregisterScriptTapHandler', 1, 0},
    }
    for i, c in ipairs(counts) do
      test.eq(raised(c[1]), string.format(c[2], c[3], c[4], c[5]), 'count case ' .. i)
    end
    test.eq(raised(cc.Menu.create), 'create wrong number of arguments: -1, was expecting 0\n', 'nothing at all')
    test.eq(raised(menu.alignItemsInRows, menu),
            "'alignItemsInRows' has wrong number of arguments in tolua_e2d_Menu_alignItemsInRows: 0, was expecting 1\n",
            'rows')
    test.eq(raised(menu.alignItemsInColumns, menu),
            "'alignItemsInColumns' has wrong number of arguments in tolua_e2d_Menu_alignItemsInColumns: 0, " ..
            "was expecting 1\n", 'columns')
  end},

  {'menus lay out their items in rows and columns', function()
    local items = {}
    for i = 1, 5 do items[i] = cc.MenuItemImage:create('yellow.png', 'yellow.png') end
    local menu = cc.Menu:create(unpack(items))
    menu:alignItemsInRows(3, 2)
    local x1 = items[1]:getPositionX()
    test.eq(items[2]:getPositionX() == x1 and items[3]:getPositionX() == x1, true, 'a column of three')
    test.eq(items[4]:getPositionX() == items[5]:getPositionX(), true, 'a column of two')
    test.eq(items[4]:getPositionX() > x1, true, 'the second column to the right')
    test.eq(items[1]:getPositionY() > items[2]:getPositionY(), true, 'stacked from the top')
    menu:alignItemsInColumns(2, 3)
    test.eq(items[1]:getPositionY() == items[2]:getPositionY(), true, 'a row of two')
    test.eq(items[3]:getPositionY() == items[5]:getPositionY(), true, 'a row of three')
    test.eq(items[1]:getPositionY() > items[3]:getPositionY(), true, 'rows top to bottom')
    local before = pointOf(items[1])
    menu:alignItemsInColumns(9)
    test.eq(pointOf(items[1]), before, 'counts that do not add up change nothing')
  end},

  {'tile GIDs, their flags and the tile array', function()
    local map = cc.TMXTiledMap:create('map.tmx')
    test.eq(tolua.type(map), 'cc.TMXTiledMap', 'map')
    local layer = map:getLayer('ground')
    test.eq(tolua.type(layer), 'cc.TMXLayer', 'layer')
    local gid, flags = layer:getTileGIDAt({x = 1, y = 0})
    test.eq(gid .. ',' .. flags, '2,0', 'one argument: no flags')
    gid, flags = layer:getTileGIDAt({x = 2, y = 1}, 0)
    test.eq(gid .. ',' .. flags, '4,-2147483648', 'the flipped tile')
    test.eq(select('#', layer:getTileGIDAt({x = 0, y = 0}, 'x')), 0, 'flags that are no number')
    test.eq(select('#', layer:getTileGIDAt(5)), 0, 'a position that is no table')
    test.eq(layer:getTileGIDAt({x = 9, y = 9}), 0, 'outside the layer')
    test.eq(layer:setTiles({4, 3, 2, 1}), layer, 'returns the layer')
    test.eq(layer:getTileGIDAt({x = 0, y = 0}), 4, 'first of the new tiles')
    test.eq(layer:getTileGIDAt({x = 1, y = 1}), 0, 'cells past the table are empty')
    layer:setTiles({1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
    test.eq(layer:getTileGIDAt({x = 2, y = 1}), 1, 'entries past the layer are left out')
    test.eq(raised(layer.setTiles, layer, {}), "Table's len equal 0", 'empty table')
    test.eq(raised(layer.setTiles, layer, 7), "Table's len equal 0", 'no table')
    test.eq(raised(layer.setTiles, layer), string.format(F2, 'cc.TMXLayer:setTiles', 0, 1), 'count')
    test.eq(raised(layer.getTileGIDAt, layer, {}, 0, 0), string.format(F2, 'cc.TMXLayer:getTileGIDAt', 3, 1),
            'getTileGIDAt count')

    local properties = map:getPropertiesForGID(2)
    test.eq(type(properties), 'table', 'tile properties')
    test.eq(properties.kind, 'wall', 'a property')
    test.eq(map:getPropertiesForGID(3), nil, 'a tile without properties')
    test.eq(select('#', map:getPropertiesForGID('x')), 0, 'a GID that is no number')
    test.eq(raised(map.getPropertiesForGID, map), string.format(F2, 'cc.TMXTiledMap:getPropertiesForGID', 0, 1),
            'getPropertiesForGID count')
  end},

  {'polygons traced around an image belong to the script', function()
    local polygon = cc.AutoPolygon:generatePolygon('yellow.png')
    test.eq(tolua.type(polygon), 'cc.PolygonInfo', 'type')
    test.eq(polygon.filename, 'yellow.png', 'its file')
    test.eq(polygon.rect.width, 16, 'the whole image when no rectangle is given')
    local part = cc.AutoPolygon:generatePolygon('yellow.png', {x = 0, y = 0, width = 8, height = 8}, 1, 0.1)
    test.eq(part.rect.width, 8, 'a rectangle')
    local sprite = cc.Sprite:create(part)
    test.eq(tolua.type(sprite), 'cc.Sprite', 'a sprite from the polygon')
    part = nil
    collectgarbage()
    collectgarbage()
    test.eq(sprite:getContentSize().width, 8, 'the sprite keeps its own copy')
    test.eq(raised(cc.AutoPolygon.generatePolygon, cc.AutoPolygon),
            string.format(F4, 'cc.AutoPolygon:generatePolygon', 0, 1), 'count')
    test.eq(raised(cc.AutoPolygon.generatePolygon, cc.AutoPolygon, 'yellow.png', 5),
            "invalid arguments in function 'lua_e2d_AutoPolygon_generatePolygon'", 'a rectangle that is no table')
    test.eq(raised(cc.AutoPolygon.generatePolygon, cc.AutoPolygon, {}),
            "invalid arguments in function 'lua_e2d_AutoPolygon_generatePolygon'", 'a file name that is no text')
    -- Many polygons made and dropped: each is freed by its collector.
    for _ = 1, 200 do cc.AutoPolygon:generatePolygon('yellow.png') end
    collectgarbage()
  end},
}
