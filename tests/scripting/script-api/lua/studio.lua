-- Layouts and their timelines from a script: "layout.csb" holds a root with
-- the sprite "hero" (action tag 3) moving from x 0 to x 20 over frames 0 .. 10.

return {
  {'a layout loads with its timeline', function()
    local root = cc.CSLoader:createNode('layout.csb')
    test.eq(tolua.type(root), 'cc.Node', 'root')
    local hero = root:getChildByName('hero')
    test.eq(tolua.type(hero), 'cc.Sprite', 'sprite')
    local data = hero:getComponent('ComExtensionData')
    test.eq(tolua.type(data), 'ccs.ComExtensionData', 'extension data')
    test.eq(data:getActionTag(), 3, 'action tag')

    local action = cc.CSLoader:createTimeline('layout.csb')
    test.eq(tolua.type(action), 'ccs.ActionTimeline', 'timeline')
    test.eq(action:getAnimationInfo('walk').endIndex, 10, 'animation info')
    root:runAction(action)
    action:gotoFrameAndPause(5)
    test.eq(hero:getPositionX(), 10, 'x at frame 5')
    action:play('walk', false)
    action:step(1 / 60)
    test.eq(action:getCurrentFrame(), 1, 'one frame later')
    root:stopAllActions()
  end},

  {'timelines built key by key', function()
    local node = cc.Node:create()
    local data = ccs.ComExtensionData:create()
    data:setActionTag(4)
    node:addComponent(data)
    local timeline = ccs.Timeline:create()
    timeline:setActionTag(4)
    for i, scale in ipairs({1, 3}) do
      local key = ccs.ScaleFrame:create()
      key:setFrameIndex((i - 1) * 10)
      key:setScale(scale)
      timeline:addFrame(key)
    end
    local action = ccs.ActionTimeline:create()
    action:setDuration(10)
    action:addTimeline(timeline)
    action:addAnimationInfo({name = 'grow', startIndex = 0, endIndex = 10})
    test.eq(action:IsAnimationInfoExists('grow'), true, 'info added')
    node:runAction(action)
    action:gotoFrameAndPause(5)
    test.eq(node:getScaleX(), 2, 'scale at frame 5')
    test.eq(tolua.type(action:clone()), 'ccs.ActionTimeline', 'clone')
    node:stopAllActions()
  end},

  {'what cannot be read gives nil', function()
    test.eq(cc.CSLoader:createNode('missing.csb'), nil, 'missing file')
    test.eq(cc.CSLoader:createNode('layout.CSB'), nil, 'suffix case')
    test.eq(cc.CSLoader:createTimeline('missing.csb'), nil, 'missing timeline')
  end},
}
