-- The extension controls and views from a script: control-event handlers
-- driven by touches, a table view whose rows come from script handlers (its
-- data source) and whose cell reports reach script handlers (its delegate),
-- and the scroll view's script delegate. The view is 256 x 256 points, one
-- pixel each; touches and pixels count y from the top, positions from the
-- bottom.

local director = cc.Director:getInstance()
local scene

local function touch(phase, x, y) test.touch(phase, 1, x, 256 - y) end
local function tap(x, y)
  touch('began', x, y)
  touch('ended', x, y)
end
local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end

local function raised(f, ...)
  return (test.fails(f, ...):gsub('^[^\n]-:%d+: ', ''))
end

local F1 = '%s has wrong number of arguments: %d, was expecting %d\n'
local TOUCH_DOWN, TOUCH_UP_INSIDE = 1, 32

local function button(x, y)
  local b = cc.ControlButton:create(ccui.Scale9Sprite:create('yellow.png'))
  b:setPreferredSize({width = 40, height = 40})
  b:setPosition(x, y)
  scene:addChild(b)
  return b
end

local colors = {{r = 255, g = 0, b = 0}, {r = 0, g = 255, b = 0}, {r = 0, g = 0, b = 255}}

-- Rows of 100 x 20, each a cell with a coloured layer; `asked` counts the
-- questions by kind.
local function rowHandlers(view, asked, count)
  view:registerScriptHandler(function(v, index)
    test.eq(v, view, 'the view is asked')
    asked.size = asked.size + 1
    return 100, 20
  end, 6)
  view:registerScriptHandler(function(v, index)
    asked.cell = asked.cell + 1
    local cell = v:dequeueCell()
    if not cell then
      cell = cc.TableViewCell:create()
      local layer = cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}, 100, 20)
      layer:setTag(1)
      cell:addChild(layer)
    end
    cell:getChildByTag(1):setColor(colors[index % 3 + 1])
    return cell
  end, 7)
  view:registerScriptHandler(function(v)
    asked.count = asked.count + 1
    return count
  end, 8)
end

return {
  {'a scene to draw on', function()
    scene = cc.Scene:create()
    scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
    director:runWithScene(scene)
    test.frames(1)
  end},

  {'control events reach the handler of each event bit', function()
    local b = button(200, 200)
    local heard = {}
    b:registerControlEventHandler(function(sender, event)
      heard[#heard + 1] = tolua.type(sender) .. ':' .. event
    end, TOUCH_DOWN + TOUCH_UP_INSIDE)
    tap(200, 200)
    test.eq(table.concat(heard, ','), 'cc.ControlButton:1,cc.ControlButton:32', 'touch down, then up inside')

    -- Dropping the lowest bit of a mask leaves the other bits' handlers working.
    heard = {}
    b:unregisterControlEventHandler(TOUCH_DOWN + TOUCH_UP_INSIDE)
    tap(200, 200)
    test.eq(table.concat(heard, ','), 'cc.ControlButton:32', 'only the up-inside handler is left')

    -- A tap outside the button reaches none of them.
    heard = {}
    tap(100, 100)
    test.eq(#heard, 0, 'a tap elsewhere')
  end},

  {'control functions check their arguments', function()
    local b = button(40, 200)
    local f = function() end
    local cases = {
      {b.registerControlEventHandler, {b, f},
       string.format('%s function of Control has wrong number of arguments: %d, was expecting %d\n',
                     'cc.Control:registerControlEventHandler', 1, 2)},
      {b.unregisterControlEventHandler, {b},
       string.format('%s function of Control  has wrong number of arguments: %d, was expecting %d\n',
                     'cc.Control:unregisterControlEventHandler', 0, 1)},
      {b.registerControlEventHandler, {cc.Node:create(), f, 1},
       "invalid 'self' in function 'cc.Control:registerControlEventHandler'"},
    }
    for i, case in ipairs(cases) do
      test.eq(raised(case[1], unpack(case[2])), case[3], 'case ' .. i)
    end
  end},

  {'a script table view has no rows until its handlers answer and it reloads', function()
    local view = cc.TableView:create({width = 100, height = 60})
    test.eq(tolua.type(view), 'cc.TableView', 'type')
    test.eq(view:cellAtIndex(0), nil, 'no rows at first')
    view:setPosition(20, 20)
    scene:addChild(view)
    local asked = {size = 0, cell = 0, count = 0}
    rowHandlers(view, asked, 3.9)
    test.eq(view:cellAtIndex(0), nil, 'no rows before the reload')
    view:reloadData()
    test.eq(asked.count > 0, true, 'the count was asked')
    test.eq(asked.cell, 3, 'three cells: 3.9 counts as 3')
    test.eq(view:cellAtIndex(3), nil, 'no fourth row')
    test.eq(view:getContainer():getContentSize().height, 60, 'three rows of 20')
    test.eq(view:getContainer():getContentSize().width, 100, 'rows 100 wide')
    test.frames(1)
    -- Rows fill from the bottom: row 0 spans y 20 .. 40.
    isColorAt(70, 30, 255, 0, 0, 'row 0')
    isColorAt(70, 50, 0, 255, 0, 'row 1')
    isColorAt(70, 70, 0, 0, 255, 'row 2')
    isColorAt(70, 90, 0, 0, 0, 'above the table')
    view:removeFromParent()
  end},

  {'a size handler that answers nothing gives rows of no size', function()
    local view = cc.TableView:create({width = 100, height = 60}, cc.Node:create())
    view:registerScriptHandler(function() return 2 end, 8)
    view:registerScriptHandler(function() end, 6)
    view:registerScriptHandler(function() return cc.TableViewCell:create() end, 7)
    view:reloadData()
    test.eq(view:getContainer():getContentSize().height, 0, 'no height')
  end},

  {'the table delegate reports touched cells and scrolling with the view', function()
    local view = cc.TableView:create({width = 100, height = 60})
    view:setPosition(20, 140)
    scene:addChild(view)
    rowHandlers(view, {size = 0, cell = 0, count = 0}, 3)
    view:setDelegate()
    local heard = {}
    for kind, label in pairs({[2] = 'touched', [3] = 'highlight', [4] = 'unhighlight'}) do
      view:registerScriptHandler(function(v, cell)
        test.eq(v, view, label .. ': the view')
        test.eq(tolua.type(cell), 'cc.TableViewCell', label .. ': the cell')
        heard[#heard + 1] = label .. cell:getIdx()
      end, kind)
    end
    view:reloadData()
    test.frames(1)
    -- Row 1 spans y 160 .. 180.
    tap(70, 170)
    test.eq(table.concat(heard, ','), 'highlight1,unhighlight1,touched1', 'the reports of a tap on row 1')

    local scrolled
    view:registerScriptHandler(function(...) scrolled = {...} end, 0)
    view:setContentOffset({x = 0, y = -10})
    test.eq(select('#', unpack(scrolled)), 1, 'one argument')
    test.eq(scrolled[1], view, 'the table view')

    heard = {}
    view:unregisterScriptHandler(2)
    tap(70, 170)
    test.eq(table.concat(heard, ','), 'highlight1,unhighlight1', 'no touched report once unregistered')
    view:removeFromParent()
  end},

  {'setting the delegate and data source again replaces them', function()
    local view = cc.TableView:create({width = 100, height = 60})
    local asked = {size = 0, cell = 0, count = 0}
    rowHandlers(view, asked, 2)
    view:setDataSource()
    view:setDataSource()
    view:setDelegate()
    view:reloadData()
    test.eq(asked.cell, 2, 'the new data source answers from the same handlers')
  end},

  {'a user object that is no dictionary is refused; dropping the dictionary leaves no rows', function()
    local view = cc.TableView:create({width = 100, height = 60})
    local asked = {size = 0, cell = 0, count = 0}
    rowHandlers(view, asked, 2)
    view:setUserObject(cc.Node:create())
    test.eq(raised(view.setDelegate, view), "cc.TableView:setDelegate: the table view's user object is not a dictionary",
            'setDelegate')
    test.eq(raised(view.setDataSource, view),
            "cc.TableView:setDataSource: the table view's user object is not a dictionary", 'setDataSource')
    -- The node replaced the dictionary that owned the data source: the view
    -- no longer asks anyone.
    view:reloadData()
    test.eq(asked.count, 0, 'nobody asked')
    test.eq(view:cellAtIndex(0), nil, 'no rows')
  end},

  {'table view functions check their arguments', function()
    local view = cc.TableView:create({width = 10, height = 10})
    local f = function() end
    local cases = {
      {view.unregisterScriptHandler, {view}, string.format(F1, 'cc.TableView:unregisterScriptHandler', 0, 1)},
      {view.registerScriptHandler, {view, f}, string.format(F1, 'cc.TableView:registerScriptHandler', 1, 2)},
      {view.setDelegate, {view, 1}, "'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n"},
      {view.setDataSource, {view, 1},
       "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n"},
      {cc.TableView.create, {cc.TableView}, "'create' function of TableView wrong number of arguments: 0, was expecting 1\n"},
      {view.registerScriptHandler, {view, f, 9}, 'cc.TableView:registerScriptHandler: handler kind 9 is not one of 0 to 8'},
      {view.registerScriptHandler, {view, f, -1}, 'cc.TableView:registerScriptHandler: handler kind -1 is not one of 0 to 8'},
    }
    for i, case in ipairs(cases) do
      test.eq(raised(case[1], unpack(case[2])), case[3], 'case ' .. i)
    end
    test.eq(select('#', cc.TableView:create(5)), 0, 'a size that is no table gives no view')
  end},

  {'a scroll view delegate gives its handlers the empty string', function()
    local view = cc.ScrollView:create({width = 50, height = 50})
    test.eq(tolua.type(view), 'cc.ScrollView', 'type')
    view:setDelegate()
    local heard = {}
    view:registerScriptHandler(function(...) heard[#heard + 1] = {...} end, 0)
    view:registerScriptHandler(function(...) heard[#heard + 1] = {'zoom', ...} end, 1)
    view:setContentOffset({x = 0, y = -5})
    test.eq(#heard, 1, 'one scroll report')
    test.eq(select('#', unpack(heard[1])), 1, 'one argument')
    test.eq(heard[1][1], '', 'the empty string')
    view:setMinScale(0.5)
    view:setMaxScale(3)
    heard = {}
    view:setZoomScale(2)
    test.eq(heard[1][1] .. ':' .. heard[1][2] .. ':' .. select('#', unpack(heard[1])), 'zoom::2', 'the zoom report')

    heard = {}
    view:unregisterScriptHandler(0)
    view:setContentOffset({x = 0, y = -8})
    test.eq(#heard, 0, 'no scroll report once unregistered')

    -- Another user object drops the delegate, and the view stops calling it.
    view:registerScriptHandler(function(...) heard[#heard + 1] = {...} end, 0)
    view:setUserObject(cc.Node:create())
    view:setContentOffset({x = 0, y = -2})
    test.eq(#heard, 0, 'the dropped delegate is not called')

    test.eq(raised(view.unregisterScriptHandler, view),
            string.format('%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n',
                          'cc.ScrollView:unregisterScriptHandler', 0, 1), 'unregister count')
    test.eq(raised(view.registerScriptHandler, view),
            string.format('%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n',
                          'cc.ScrollView:registerScriptHandler', 0, 2), 'register count')
    test.eq(raised(view.setDelegate, view, 1),
            "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n", 'setDelegate count')
  end},
}
