-- Timeline skeletons from a script: bones with skins, the bone map, skin
-- groups, debug markers, and what the skeleton draws.

local director = cc.Director:getInstance()
local scene = cc.Scene:create()
scene:addChild(cc.LayerColor:create({r = 0, g = 0, b = 0, a = 255}), -1)
director:runWithScene(scene)
test.frames(1)

local function square(r, g, b, name)
  local skin = cc.LayerColor:create({r = r, g = g, b = b, a = 255}, 20, 20)
  skin:setName(name)
  return skin
end

-- Pixel checks in scene coordinates (y from the bottom).
local function isColorAt(x, y, r, g, b, what) test.isColor(x, 256 - y, r, g, b, what) end

return {
  {'bones, skins and the bone map', function()
    local skeleton = ccs.SkeletonNode:create()
    test.eq(tolua.type(skeleton), 'ccs.SkeletonNode', 'skeleton')
    local arm = ccs.BoneNode:create(40)
    arm:setName('arm')
    local hand = ccs.BoneNode:create()
    hand:setName('hand')
    skeleton:addChild(arm)
    arm:addChild(hand)
    test.eq(arm:getDebugDrawLength(), 40, 'length')
    hand:setDebugDrawWidth(7.9)
    test.eq(hand:getDebugDrawWidth(), 7, 'whole points')
    test.eq(hand:getRootSkeletonNode(), skeleton, 'root skeleton')
    test.eq(skeleton:getBoneNode('hand'), hand, 'bone by name')
    local map = skeleton:getAllSubBonesMap()
    test.eq(map.arm, arm, 'map entry arm')
    test.eq(map.hand, hand, 'map entry hand')
    test.eq(#skeleton:getAllSubBones(), 2, 'sub-bones')

    local red, green = square(255, 0, 0, 'red'), square(0, 255, 0, 'green')
    hand:addSkin(red, true)
    hand:addSkin(green, true, true)
    test.eq(red:isVisible(), false, 'hidden by the second skin')
    test.eq(#hand:getVisibleSkins(), 1, 'one visible skin')
    hand:displaySkin('red', true)
    test.eq(red:isVisible() and not green:isVisible(), true, 'shown by name')
    test.eq(hand:getVisibleSkinsRect().width, 20, 'visible skins rect')

    skeleton:addSkinGroup('leafy', {hand = 'green'})
    skeleton:changeSkins('leafy')
    test.eq(green:isVisible() and not red:isVisible(), true, 'skin group')
    skeleton:changeSkins({hand = 'red', nobody = 'x'})
    test.eq(red:isVisible(), true, 'skin map')

    local colour = arm:getDebugDrawColor()
    test.eq(colour.r + colour.g + colour.b + colour.a, 4, 'white marker')
    arm:setBlendFunc({src = 1, dst = 1})
    test.eq(arm:getBlendFunc().dst, 1, 'blend function')
  end},

  {'the skeleton draws its bones skins and markers', function()
    local skeleton = ccs.SkeletonNode:create()
    local bone = ccs.BoneNode:create(60)
    bone:setName('bone')
    bone:setDebugDrawColor({r = 0, g = 0, b = 1, a = 1})
    skeleton:addChild(bone)
    bone:addSkin(square(255, 0, 0, 'skin'), true)
    skeleton:setPosition(100, 100)
    skeleton:setDebugDrawEnabled(true)
    scene:addChild(skeleton)
    test.frames(1)
    isColorAt(115, 115, 255, 0, 0, 'skin beside the marker')
    isColorAt(150, 100, 0, 0, 255, 'bone marker')
    scene:removeChild(skeleton)
  end},
}
