-- Objects returned by generated functions: one script value per native
-- object, under its most specific registered class, never owned by the
-- script; values and lists come back as plain tables.

return {
  {'the same object comes back as the same value', function()
    local parent = cc.Node:create()
    local child = cc.Sprite:create('yellow.png')
    parent:addChild(child, 0, 3)
    test.eq(parent:getChildByTag(3), child, 'by tag')
    test.eq(parent:getChildren()[1], child, 'in the child list')
    test.eq(child:getParent(), parent, 'parent')
    test.eq(child:getScriptId(), child:getObjectId(), 'script id is the object id')
  end},

  {'a result declared as a base arrives as the object\'s own class', function()
    local parent = cc.Node:create()
    parent:addChild(cc.LayerGradient:create(), 0, 1)
    parent:addChild(cc.ParticleFire:create(), 0, 2)
    test.eq(tolua.type(parent:getChildByTag(1)), 'cc.LayerGradient', 'layer')
    test.eq(tolua.type(parent:getChildByTag(2)), 'cc.ParticleFire', 'particles')
    local action = cc.MoveBy:create(1, {x = 1, y = 1})
    test.eq(tolua.type(action:clone()), 'cc.MoveBy', 'clone of an action')
    test.eq(tolua.type(action:reverse()), 'cc.MoveBy', 'reverse')
  end},

  {'fields set on a value stay with the object', function()
    local parent = cc.Node:create()
    local child = cc.Node:create()
    child.note = 'kept'
    parent:addChild(child, 0, 9)
    test.eq(parent:getChildByTag(9).note, 'kept', 'per-object field')
  end},

  {'scripts do not own objects; a dead one reads as null', function()
    local keep = cc.Node:create()
    keep:retain()
    local gone = cc.Sprite:create('yellow.png')
    test.eq(gone:getReferenceCount(), 1, 'pushing does not retain')
    test.clearPool()
    test.eq(tolua.isnull(gone), true, 'released with the pool')
    test.eq(tolua.isnull(keep), false, 'retained')
    keep:release()
    test.eq(tolua.isnull(keep), true, 'released by the script')
  end},

  {'scripts extend and override classes; objects of subclasses see it', function()
    local sprite = cc.Sprite:create('yellow.png')
    test.eq(sprite:getTag(), -1, 'the native function first')
    function cc.Node:describe() return 'node ' .. self:getTag() end
    test.eq(sprite:describe(), 'node -1', 'a function added to a base')
    local native = cc.Node.getTag
    cc.Node.getTag = function(self) return native(self) + 100 end
    test.eq(sprite:getTag(), 99, 'a native function replaced in its class')
    function cc.Sprite:describe() return 'sprite' end
    test.eq(sprite:describe(), 'sprite', 'a nearer class takes over')
    cc.Node.getTag = native
    rawset(cc.Node, 'describe', nil)
    rawset(cc.Sprite, 'describe', nil)
  end},

  {'singletons', function()
    test.eq(cc.FileUtils:getInstance(), cc.FileUtils:getInstance(), 'file utilities')
    test.eq(tolua.type(cc.FileUtils:getInstance()), 'cc.FileUtils', 'file utilities type')
    test.eq(cc.SpriteFrameCache:getInstance(), cc.SpriteFrameCache:getInstance(), 'frame cache')
    test.eq(cc.Director:getInstance():getRunningScene(), nil, 'no scene: nil')
  end},

  {'values and lists as tables', function()
    local layer = cc.LayerColor:create({r = 10, g = 20, b = 30, a = 40}, 50, 60)
    local size = layer:getContentSize()
    test.eq(size.width, 50, 'size width')
    test.eq(size.height, 60, 'size height')
    local color = layer:getColor()
    test.eq(color.r + color.g + color.b, 60, 'colour')
    local box = layer:getBoundingBox()
    test.eq(box.width, 50, 'rectangle')
    layer:setBlendFunc({src = 1, dst = 0})
    local blend = layer:getBlendFunc()
    test.eq(blend.src * 10 + blend.dst, 10, 'blend function')
    local files = cc.FileUtils:getInstance()
    local paths = files:getSearchPaths()
    test.eq(type(paths), 'table', 'list of strings')
    test.eq(#paths >= 1, true, 'search paths')
    local defaults = cc.UserDefault:getInstance()
    defaults:setStringForKey('script.api', 'value')
    test.eq(defaults:getStringForKey('script.api'), 'value', 'user default')
  end},

  {'setBlendFunc with one table returns the node (the hand-written two-number forms fall back to it)', function()
    for _, make in ipairs({
      function() return cc.Sprite:create('yellow.png') end,
      function() return cc.DrawNode:create() end,
      function() return cc.LayerColor:create() end,
      function() return cc.ParticleSystemQuad:createWithTotalParticles(4) end,
      function() return cc.SpriteBatchNode:create('yellow.png') end,
      function() return cc.MotionStreak:create(1, 1, 4, {r = 255, g = 255, b = 255}, 'yellow.png') end,
      function() return cc.ParticleBatchNode:create('yellow.png') end,
    }) do
      local node = make()
      test.eq(node:setBlendFunc({src = 770, dst = 771}), node, tolua.type(node) .. ' returns itself')
      test.eq(node:getBlendFunc().dst, 771, tolua.type(node) .. ' blend')
    end
  end},

  {'the experimental and audio modules', function()
    local view = cc.Director:getInstance():getOpenGLView()
    local fbo = ccexp.FrameBuffer:getOrCreateDefaultFBO(view)
    test.eq(tolua.type(fbo), 'ccexp.FrameBuffer', 'default frame buffer')
    test.eq(fbo:isDefaultFBO(), true, 'is the default')
    test.eq(ccexp.AudioEngine:setMaxAudioInstance(7), true, 'max instances set')
    test.eq(ccexp.AudioEngine:getMaxAudioInstance(), 7, 'max instances')
    test.eq(ccexp.AudioEngine:getState(12345), -1, 'no such sound')
    local profile = ccexp.AudioEngine:getDefaultProfile()
    test.eq(tolua.type(profile), 'ccexp.AudioProfile', 'profile type')
    -- Its field accessors read and write profiles only.
    local get = getmetatable(profile)['.get']
    test.eq(type(get.name(profile)), 'string', 'the profile\'s name')
    test.eq(select('#', get.name(cc.Node:create())), 0, 'another class\'s object has none')
  end},
}
