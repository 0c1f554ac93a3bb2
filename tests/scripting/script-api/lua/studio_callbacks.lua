-- Widget classes defined by scripts for the older UI files, and the studio
-- functions that take script functions. "ui/custom.json" holds a panel with
-- the widget "gauge" of class "ScriptGauge" (custom properties {"power":7});
-- "ui/plain.json" a panel with widgets of classes "ScriptNothing" and
-- "ScriptPlain"; "layout.csb" a root with the sprite "hero" (action tag 3,
-- x 0 to 20 over frames 0 .. 10); "hero.json" an armature file;
-- "ui/custom_deep.json" the widget "deep" of class "ScriptDeep" whose custom
-- properties nest 90,000 levels deep.

local function contains(text, part, what)
  if type(text) ~= 'string' or not text:find(part, 1, true) then
    error(string.format('%s: %q does not contain %q', what, tostring(text), part), 2)
  end
end

-- Whole frames one step at a time.
local function advance(action, frames)
  for _ = 1, frames do action:step(1 / 60) end
end

return {
  {'a script-defined reader builds its widget and receives its properties', function()
    local made, seen = 0, {}
    local reader = ccs.CustomGUIReader:create('ScriptGauge',
      function()
        made = made + 1
        return ccui.Widget:create()
      end,
      function(className, widget, json) seen[#seen + 1] = {className, widget, json} end)
    test.eq(tolua.type(reader), 'ccs.CustomGUIReader', 'reader')

    local root = test.uiFile('ui/custom.json')
    test.eq(made, 1, 'widgets made')
    local gauge = root:getChildByName('gauge')
    test.eq(gauge:getTag(), 9, 'common options applied')
    test.eq(#seen, 1, 'property calls')
    test.eq(seen[1][1], 'ScriptGauge', 'class name first')
    test.eq(seen[1][2], gauge, 'the widget second')
    test.eq(seen[1][3], '{"power":7}', 'the properties as JSON text third')

    -- A second reader of the name: the first one keeps creating, the new one
    -- gets the properties.
    local later = {}
    ccs.CustomGUIReader:create('ScriptGauge', function() error('not called') end,
      function(className) later[#later + 1] = className end)
    test.uiFile('ui/custom.json')
    test.eq(made, 2, 'still made by the first reader')
    test.eq(#seen, 1, 'first reader no longer called')
    test.eq(#later, 1, 'newer reader called')
  end},

  {'custom properties nested too deep reach the script as null', function()
    local seen = {}
    ccs.CustomGUIReader:create('ScriptDeep', function() return ccui.Widget:create() end,
      function(className, widget, json) seen[#seen + 1] = json end)
    local root = test.uiFile('ui/custom_deep.json')
    test.eq(tolua.type(root:getChildByName('deep')), 'ccui.Widget', 'the widget is made')
    test.eq(#seen, 1, 'property calls')
    test.eq(seen[1], 'null', 'the refused properties')
  end},

  {'readers without a usable function', function()
    ccs.CustomGUIReader:create('ScriptNothing', function() end, function() error('never called') end)
    ccs.CustomGUIReader:create('ScriptPlain', function() return ccui.Widget:create() end, 5)
    local root = test.uiFile('ui/plain.json')
    test.eq(root:getChildByName('nothing'), nil, 'a create function returning nothing makes no widget')
    test.eq(tolua.type(root:getChildByName('plain')), 'ccui.Widget', 'no property function: skipped silently')
  end},

  {'create takes a class name and two functions', function()
    local f = function() end
    contains(test.fails(function() ccs.CustomGUIReader:create('X', f) end),
      'ccs.CustomGUIReader:create has wrong number of arguments: 2, was expecting 3', 'two arguments')
    contains(test.fails(function() ccs.CustomGUIReader:create({}, f, f) end),
      'ccs.CustomGUIReader:create has wrong number of arguments: 3, was expecting 3', 'name not a string')
  end},

  {'wrong argument counts', function()
    local f = function() end
    local action = cc.CSLoader:createTimeline('layout.csb')
    local manager = test.armatureManager()
    local cases = {
      {function() action:setFrameEventCallFunc() end,
       "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was expecting 1\n"},
      {function() action:setLastFrameCallFunc(f, f) end,
       "'setLastFrameCallFunc' function of ActionTimeline has wrong number of arguments: 2, was expecting 1\n"},
      {function() ccs.ActionTimelineCache:getInstance(1) end,
       'ccs.ActionTimelineCache:getInstance has wrong number of arguments: 1, was expecting 0\n '},
      {function() cc.CSLoader:createTimeline() end,
       'cc.CSLoader:createTimeline has wrong number of arguments: 0, was expecting 1\n '},
      {function() cc.CSLoader:createNode() end,
       'cc.CSLoader:createNode has wrong number of arguments: 0, was expecting 1'},
      {function() cc.CSLoader:createNode(7) end,
       'cc.CSLoader:createNode has wrong number of arguments: 1, was expecting 1'},
      {function() cc.CSLoader:createNode('layout.csb', f, 3) end,
       'cc.CSLoader:createNode has wrong number of arguments: 3, was expecting 1'},
      {function() manager:addArmatureFileInfoAsync('hero.json') end,
       "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 1, was expecting 1\n"},
      {function() manager:addArmatureFileInfoAsync('a.png', 'a.plist', 'hero.json') end,
       "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 3, was expecting 1\n"},
    }
    for i, case in ipairs(cases) do
      local message = test.fails(case[1])
      contains(message, case[2], 'case ' .. i)
      test.eq(message:sub(-#case[2]), case[2], 'case ' .. i .. ' ends as the fixed text')
    end
  end},

  {'the loader hands each attached child to the function', function()
    local children = {}
    local root = cc.CSLoader:createNode('layout.csb', function(child)
      children[#children + 1] = tolua.type(child)
      children[#children + 1] = child
    end)
    test.eq(tolua.type(root), 'cc.Node', 'root')
    test.eq(#children, 2, 'one call: the root is never handed over')
    test.eq(children[1], 'cc.Sprite', 'under its most specific script type')
    test.eq(children[2], root:getChildByName('hero'), 'the child')

    test.eq(select('#', cc.CSLoader:createTimeline(5)), 0, 'a number for a path gives no result')
    test.eq(cc.CSLoader:createNode('missing.csb', function() error('never') end), nil, 'missing layout')
    test.eq(tolua.type(ccs.ActionTimelineCache:getInstance()), 'ccs.ActionTimelineCache', 'cache')
  end},

  {'timeline frame events and the last frame reach script functions', function()
    local node = cc.Node:create()
    local data = ccs.ComExtensionData:create()
    data:setActionTag(6)
    node:addComponent(data)
    local timeline = ccs.Timeline:create()
    timeline:setActionTag(6)
    for _, index in ipairs({2, 5}) do
      local key = ccs.EventFrame:create()
      key:setFrameIndex(index)
      key:setEvent('at' .. index)
      timeline:addFrame(key)
    end
    local action = ccs.ActionTimeline:create()
    action:setDuration(8)
    action:addTimeline(timeline)
    local events, ends = {}, 0
    action:setFrameEventCallFunc(function(frame)
      events[#events + 1] = tolua.type(frame) .. ' ' .. frame:getEvent() .. ' ' .. action:getCurrentFrame()
    end)
    action:setLastFrameCallFunc(function() ends = ends + 1 end)
    node:runAction(action)
    action:gotoFrameAndPlay(0, false)
    advance(action, 4)
    test.eq(table.concat(events, ';'), 'ccs.EventFrame at2 2', 'first event at frame 2')
    test.eq(ends, 0, 'not at the end yet')
    advance(action, 4)
    test.eq(table.concat(events, ';'), 'ccs.EventFrame at2 2;ccs.EventFrame at5 5', 'second event at frame 5')
    test.eq(ends, 1, 'last frame reached once')

    -- A value that is not a function: nothing is called.
    action:setFrameEventCallFunc(nil)
    action:gotoFrameAndPlay(0, false)
    advance(action, 8)
    test.eq(#events, 2, 'no calls without a function')
    node:stopAllActions()
  end},

  {'armature movement and frame events reach script functions', function()
    local manager = ccs.ArmatureDataManager:getInstance()
    manager:addArmatureFileInfo('hero.json')
    local armature = ccs.Armature:create('hero')
    test.eq(tolua.type(armature), 'ccs.Armature', 'armature')
    local animation = armature:getAnimation()
    local events, replaced = {}, 0
    animation:setMovementEventCallFunc(function() replaced = replaced + 1 end)
    -- A second function replaces the first.
    animation:setMovementEventCallFunc(function(target, kind, id)
      events[#events + 1] = string.format('movement %s %d %s', tolua.type(target), kind, id)
      test.eq(target, armature, 'the armature itself')
    end)
    animation:setFrameEventCallFunc(function(bone, name, origin, current)
      events[#events + 1] = string.format('frame %s %s %s %d %s', tolua.type(bone), bone:getName(), name,
        type(origin) == 'number' and 1 or 0, type(current))
    end)
    animation:play('walk', 0, 0)
    for _ = 1, 12 do armature:update(1 / 60) end
    local seen = table.concat(events, ';')
    contains(seen, 'movement ccs.Armature 0 walk', 'start')
    contains(seen, 'frame ccs.Bone arm step 1 number', 'frame event of the arm')
    contains(seen, 'movement ccs.Armature 1 walk', 'complete')
    test.eq(replaced, 0, 'the replaced function is never called')

    -- A value that is not a function stores nothing to call.
    events = {}
    animation:setMovementEventCallFunc(7)
    animation:play('walk', 0, 0)
    for _ = 1, 12 do armature:update(1 / 60) end
    test.eq(table.concat(events, ';'):find('movement', 1, true), nil, 'no movement calls')
    test.eq(#events > 0, true, 'frame events still arrive')

    local bone = armature:getBone('arm')
    test.eq(bone:getIgnoreMovementBoneData(), false, 'flag off')
    bone:setIgnoreMovementBoneData(true)
    test.eq(bone:getIgnoreMovementBoneData(), true, 'flag on')

    local f = function() end
    local cases = {
      {function() animation:setMovementEventCallFunc() end,
       "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 0, was expecting 1\n"},
      {function() animation:setFrameEventCallFunc(f, f) end,
       "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 2, was expecting 1\n"},
      {function() bone:setIgnoreMovementBoneData() end,
       "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 0, was expecting 1\n"},
      {function() bone:getIgnoreMovementBoneData(true) end,
       "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 1, was expecting 0\n"},
    }
    for i, case in ipairs(cases) do
      test.eq(test.fails(case[1]):sub(-#case[2]), case[2], 'armature case ' .. i)
    end
  end},

  {'armature files load in the background with progress to the function', function()
    local manager = test.armatureManager()
    local progress = {}
    manager:addArmatureFileInfoAsync('hero.json', function(share) progress[#progress + 1] = share end)
    for _ = 1, 3000 do
      if #progress > 0 then break end
      test.frames(1)
    end
    test.eq(#progress, 1, 'one call per file')
    test.near(progress[1], 1, 1e-6, 'all queued files loaded')
  end},
}
