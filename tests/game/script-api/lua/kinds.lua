-- Effects, outline sprites and action records made by scripts, and the
-- handler ids of the callback bindings.
local eq, fails = test.eq, test.fails

local function handlerCount()
  local n = 0
  for _ in pairs(debug.getregistry()['toluafix_refid_function_mapping']) do n = n + 1 end
  return n
end

return {
  {'effects: construction with defaults and its count errors', function()
    local e = cc.SpriteThingEffect:new(7)
    eq(tolua.type(e), 'SpriteThingEffect')
    eq(e:getLoopCount(), 1)
    eq(cc.SpriteThingEffect:new(7, 2, -1):getLoopCount(), -1)
    eq(fails(cc.SpriteThingEffect.new, cc.SpriteThingEffect),
       'SpriteThingEffect:SpriteThingEffect has wrong number of arguments: 0, was expecting 1 \n')
    eq(fails(cc.SpriteThingEffect.new, cc.SpriteThingEffect, 1, 2, 3, 4, 5),
       'SpriteThingEffect:SpriteThingEffect has wrong number of arguments: 5, was expecting 1 \n')
    eq(fails(cc.SpriteThingEffect.new, cc.SpriteThingEffect, 7, 'x'),
       "invalid arguments in function 'lua_e2d_tervault_SpriteThingEffect_constructor'")
    eq(cc.SpriteThingEffect:new(-7, -2):getLoopCount(), 1, 'id and direction clamp to 0')
    e:changeLoopCount(3):setDirection(2):setLocalZOrder(4)
    eq(e:getLoopCount(), 3)
  end},

  {'an effect attached to a node shows its sprite until detached', function()
    local e = cc.SpriteThingEffect:new(7)
    local parent = cc.Node:create()
    e:attach(parent)
    local sprite = e:getSprite()
    assert(sprite ~= nil, 'attached effects have a node')
    e:showOrHide(false)
    eq(sprite:isVisible(), false)
    e:setMapPosition(99, 3, 4)
    e:detach()
    eq(e:getSprite(), nil)
  end},

  {'the sprite manager keeps effects while it has a layer', function()
    local manager = cc.SpriteManager:getInstance()
    local e = cc.SpriteThingEffect:new(7)
    eq(manager:findSpriteEffect(e), -1)
    eq(manager:findSpriteEffect(nil), -1)
    local layer = cc.Layer:create()
    layer:retain()
    manager:attach(layer)
    manager:addEffect(e)
    eq(manager:findSpriteEffect(e), 0)
    collectgarbage() -- the manager owns it now
    manager:removeSpriteEffect(e)
    -- The manager deleted it: its script value is empty.
    eq(fails(manager.findSpriteEffect, manager, e),
       "invalid arguments in function 'lua_e2d_tervault_SpriteManager_findSpriteEffect'")
    eq(fails(e.isEnd, e), "invalid 'self' in function 'lua_e2d_tervault_SpriteThingEffect_isEnd'")
    manager:addEffect(nil)
    manager:detach()
    -- Without a layer the manager drops an effect at once.
    local dropped = cc.SpriteThingEffect:new(7)
    eq(manager:addEffect(dropped), manager)
    eq(fails(dropped.isEnd, dropped), "invalid 'self' in function 'lua_e2d_tervault_SpriteThingEffect_isEnd'")
    collectgarbage()
    layer:release()
  end},

  {'outline sprites', function()
    local s = cc.SpriteEffectShader:create()
    eq(tolua.type(s), 'SpriteEffectShader')
    s:switchOutline(true):switchOutline(true, {r = 0, g = 255, b = 0}):switchOutline(false)
    eq(tolua.type(cc.SpriteEffectShader:new()), 'SpriteEffectShader')
    eq(fails(cc.SpriteEffectShader.create, cc.SpriteEffectShader, 1),
       'SpriteEffectShader:create has wrong number of arguments: 1, was expecting 0\n ')
    eq(fails(s.switchOutline, s), 'SpriteEffectShader:switchOutline has wrong number of arguments: 0, was expecting 1 \n')
  end},

  {'action records', function()
    local a = cc.ActionData:new(3)
    eq(a:getInfo(1), 3)
    eq(a:getInfo(0), 0)
    eq(a:getInfo(9), 0)
    a:setInfo(9, 5):setInfo(4, 8)
    eq(a:getInfo(4), 8)
    a:reset()
    eq(a:getInfo(1), 0)
    eq(fails(cc.ActionData.new, cc.ActionData, 'x'), "invalid arguments in function 'lua_e2d_tervault_ActionData_constructor'")
  end},

  {'callback handler ids are released once the native side is done', function()
    local cache = cc.CacheMgr:getInstance()
    cache:addImage('atlas.png', true)
    local before = handlerCount()
    for _ = 1, 5 do cache:addImageAsync('atlas.png', function() end) end
    eq(handlerCount(), before, 'answered at once: released')
    local m = cc.MsgManager:getInstance()
    m:connectSocketAsync('127.0.0.1', 1, false, function() end)
    eq(handlerCount(), before + 1, 'kept while the connect is under way')
    assert(test.until_(function() return handlerCount() == before end), 'released after the answer')
    cache:removeTextureForKey('atlas.png')
  end},
}
