-- The world: the map of the server's entry drawn by the game scene, the main
-- player walking a path the path finder found, monsters walking the paths the
-- server sends (moved natively), names and blood bars over their heads, a
-- skill that flies at the nearest monster with sparks, a sound and floating
-- damage, a panel of labels and a banner beside it, an armature waving.

local world = {}

local PLAYER, MONSTER = 999, 502
local KEY_ID, KEY_TYPE, KEY_X, KEY_Y, KEY_DIR = 0, 2, 10, 11, 12
local KEY_SPEED, KEY_HP, KEY_MAX_HP, KEY_NAME, KEY_BLOOD_MODE = 13, 14, 15, 42, 54
local WALK_TARGET = { x = 10, y = 9 }
local CAST_FRAMES = { [40] = true, [70] = true, [100] = true }
-- The most things in view the demo keeps (the server sends them in as many
-- frames as it likes).
local MAX_THINGS = 10000

local state = {}

-- Our pictures stand on the cell's bottom half: their feet at y -30 of the
-- sprite's root (the root is the top edge of the cell). The tops of their
-- heads, from the pictures tools/demo-res draws (48 pixels of player, the
-- companion at 0.6 of it, a blob whose body starts 5 pixels into its 32).
local FEET_Y = -30
local COMPANION_SCALE = 0.6
local HEAD_Y = { [PLAYER] = FEET_Y + 48, [MONSTER] = FEET_Y + 27 }
local COMPANION_HEAD_Y = FEET_Y + math.floor(48 * COMPANION_SCALE)
-- Over a head: the blood bar (6 pixels high, placed by its centre), then the
-- name with its foot on top of the bar.
local BAR_ABOVE_HEAD, NAME_ABOVE_HEAD = 5, 10
-- Names of monsters in neighbouring cells (50 pixels apart) stay apart.
local MONSTER_NAME_SIZE = 10
-- A monster's bar hides 10 s after it was last shown; the demo shows each
-- again before that, once every BAR_RESHOW_S seconds, a slice of the crowd
-- in each frame (as large as the frame's share of that time) rather than
-- the whole crowd in one.
local BAR_RESHOW_S = 2
-- A crowd that comes into view is dressed over several frames, at most this
-- many things in one.
local DRESS_PER_FRAME = 50
-- Things outside the view are hidden (neither their nodes are visited nor
-- their bars drawn) and shown again as they come near. A thing is looked at
-- once every VIEW_SWEEP_S seconds (or every frame, when frames come slower),
-- a slice of the crowd in each frame. It shows when its drawing comes within
-- reach of the view's edge: what a thing at THING_SPEED (faster than a
-- monster's cell, 50 pixels, in a server tick of 0.12 s, and than the view
-- following the player's walk) covers between two looks, and VIEW_SLACK
-- more; it hides only VIEW_HYSTERESIS further out, so that no thing
-- flickers on the line.
local VIEW_SWEEP_S = 0.06
local THING_SPEED = 500
local VIEW_SLACK, VIEW_HYSTERESIS = 10, 20
-- What a thing draws around its root node (the top-left corner of its
-- cell): the body over its feet, the bar and the name over the head, a name
-- a little wider than its cell.
local THING_BOX = { x0 = -10, x1 = 60, y0 = FEET_Y - 4, y1 = FEET_Y + 48 + NAME_ABOVE_HEAD + 16 }

-- What is drawn over the heads goes over every body: the bars and the names
-- of a crowd are drawn after all of its bodies, each kind in one run (the
-- bodies share their sheet, the names their font), rather than body, bar
-- and name for one thing after another. The skill's sparks and numbers go
-- over the heads, and the panel and the banner over the whole world.
local DRAWN = { BAR = 1, TRAIL = 2, BAR_FILL = 3, NAME = 4, EFFECT = 5, HUD = 6 }

local function headY(id)
    local kind = state.kinds and state.kinds[id]
    return HEAD_Y[kind] or COMPANION_HEAD_Y
end

-- The world asks the scripts where a living thing's head bar and name go;
-- ours go over the heads of the pictures the demo dresses the things in.
function set_blood_pos(id)
    local thing = cc.SpriteManager:getInstance():getThingById(id)
    local root = thing and thing:getSprite()
    local bar = root and root:getChildByName("mBloodBg")
    if bar then
        bar:setPosition({ x = 25, y = headY(id) + BAR_ABOVE_HEAD })
        -- Its two children: the trail under the fill.
        local trail, fill
        for _, part in ipairs(bar:getChildren()) do
            if part:getLocalZOrder() < 10 then
                trail = part
            else
                fill = part
            end
        end
        if bar:getGlobalZOrder() ~= DRAWN.BAR then
            bar:setGlobalZOrder(DRAWN.BAR)
            if trail then
                trail:setGlobalZOrder(DRAWN.TRAIL)
            end
            if fill then
                fill:setGlobalZOrder(DRAWN.BAR_FILL)
            end
        end
        -- The trail is as large as the fill and lies under it: it shows only
        -- while it reaches past the fill (the blood just lost), and is not
        -- drawn at all while the fill covers it. The bar is placed each time
        -- it is shown (with a loss, the trail starts past the fill) or
        -- hidden; a trail that has shrunk under the fill since is hidden at
        -- the next of these.
        if trail and fill then
            trail:setVisible(trail:getPercentage() > fill:getPercent() + 0.01)
        end
    end
end

-- The label sits in the name node, which stands at (25, 10) of the root.
function set_monster_name(id, label)
    label:setPosition({ x = 0, y = headY(id) + NAME_ABOVE_HEAD - 10 })
    label:setGlobalZOrder(DRAWN.NAME)
end

function show_player_title(id, nameNode)
    nameNode:setPosition({ x = 25, y = headY(id) + NAME_ABOVE_HEAD })
    local label = nameNode:getChildByName("mNameLabel")
    if label then
        label:setAnchorPoint({ x = 0.5, y = 0 })
        label:setGlobalZOrder(DRAWN.NAME)
    end
end

-- One animation of a walk serves every picture dressed in the same frame
-- (each runs its own action on it).
local function walkAnimation(animations, prefix, count, delay)
    local animation = animations[prefix]
    if not animation then
        local cache = cc.SpriteFrameCache:getInstance()
        local frames = {}
        for i = 0, count - 1 do
            frames[#frames + 1] = cache:getSpriteFrameByName(prefix .. i .. ".png")
        end
        animation = cc.Animation:createWithSpriteFrames(frames, delay)
        animations[prefix] = animation
    end
    return cc.RepeatForever:create(cc.Animate:create(animation))
end

local function thingData(t)
    local d = cc.SvrerData:create()
    d:setNetValue(KEY_ID, t.id)
    d:setNetValue(KEY_TYPE, t.type)
    d:setNetValue(KEY_X, t.x)
    d:setNetValue(KEY_Y, t.y)
    d:setNetValue(KEY_DIR, 4)
    d:setNetValue(KEY_SPEED, 100)
    d:setNetValue(KEY_NAME, t.name)
    d:setNetValue(KEY_HP, t.hp)
    d:setNetValue(KEY_MAX_HP, t.maxHp)
    d:setNetValue(KEY_BLOOD_MODE, 2)
    return d
end

-- Our own pictures on each sprite's root node, once the sprite has one.
-- Only the things not dressed yet are looked at (state.undressed, in the
-- order they came), at most DRESS_PER_FRAME of them; one whose sprite has no
-- root yet waits for a later frame, and so do the ones past the limit.
local function dress(manager)
    local pending = state.undressed
    if #pending == 0 then
        return
    end
    local waiting, animations, dressed = {}, {}, 0
    for _, id in ipairs(pending) do
        local kind = state.kinds[id]
        if dressed >= DRESS_PER_FRAME then
            if kind and not state.dressed[id] then
                waiting[#waiting + 1] = id
            end
        elseif kind and not state.dressed[id] then
            local thing = manager:getThingById(id)
            local root = thing and thing:getSprite()
            if root then
                local picture
                if kind == MONSTER then
                    picture = cc.Sprite:createWithSpriteFrameName("monster_0.png")
                    picture:runAction(walkAnimation(animations, "monster_", 4, 0.15))
                else
                    picture = cc.Sprite:createWithSpriteFrameName("player_0.png")
                    picture:runAction(walkAnimation(animations, "player_", 4, 0.12))
                    if kind ~= PLAYER then
                        picture:setScale(COMPANION_SCALE)
                        picture:setColor({ r = 255, g = 220, b = 120 })
                    end
                end
                -- The root stands on the top edge of its cell; the feet go
                -- near the cell's bottom edge.
                picture:setAnchorPoint({ x = 0.5, y = 0 })
                picture:setPosition({ x = 25, y = FEET_Y })
                root:addChild(picture, -1)
                -- A thing hidden away from the view walks on the spot only
                -- once it comes back (see placeInView).
                if state.hidden[id] then
                    picture:pause()
                end
                thing:updateName(true)
                thing:showBloodBar(0, true)
                state.dressed[id] = picture
                state.shown[#state.shown + 1] = id
                dressed = dressed + 1
            else
                waiting[#waiting + 1] = id
            end
        end
    end
    state.undressed = waiting
end

-- The time since the last call for the same key: the frame's own time, or
-- the wall clock's when that moved further (a run that steps its frames by a
-- fixed time falls behind the wall clock when frames come slowly).
local function wallElapsed(key, dt)
    local wall = cc.GameUtils:getTime() / 1000
    local elapsed = math.max(dt or 0, wall - (state[key] or wall), 0)
    state[key] = wall
    return elapsed
end

-- Walks the share of the list state[listKey] that falls to this frame (share
-- 1 is the whole list), from where the last frame stopped (state[nextKey]);
-- at its end the entries keep refuses leave the list.
local function walkSlice(listKey, nextKey, share, visit, keep)
    local list = state[listKey]
    local from = state[nextKey]
    local to = math.min(#list, from + math.ceil(#list * share) - 1)
    for i = from, to do
        visit(list[i])
    end
    state[nextKey] = to + 1
    if state[nextKey] > #list then
        local kept = {}
        for _, id in ipairs(list) do
            if keep(id) then
                kept[#kept + 1] = id
            end
        end
        state[listKey] = kept
        state[nextKey] = 1
    end
end

-- The view in the space of the layer the things stand on: the window's
-- corners brought back through the layer's placement.
local function viewInLayer(layer)
    local size = cc.Director:getInstance():getWinSize()
    local a = layer:convertToNodeSpace({ x = 0, y = 0 })
    local b = layer:convertToNodeSpace({ x = size.width, y = size.height })
    return { x0 = math.min(a.x, b.x), y0 = math.min(a.y, b.y), x1 = math.max(a.x, b.x), y1 = math.max(a.y, b.y) }
end

-- Shows or hides one thing by where it stands against the view; false when
-- it has no root (gone, or not attached yet).
local function placeInView(manager, id, view)
    local thing = manager:getThingById(id)
    local root = thing and thing:getSprite()
    if not root then
        return false
    end
    local hidden = state.hidden[id]
    local margin = hidden and view.reach or view.reach + VIEW_HYSTERESIS
    local x, y = root:getPositionX(), root:getPositionY()
    local near = x + THING_BOX.x1 > view.x0 - margin and x + THING_BOX.x0 < view.x1 + margin and
        y + THING_BOX.y1 > view.y0 - margin and y + THING_BOX.y0 < view.y1 + margin
    local picture = state.dressed[id]
    if hidden and near then
        state.hidden[id] = nil
        if picture then
            picture:resume()
        end
        -- Not one the world has hidden itself since (a death it shows).
        if thing:PAttr(8) == 0 then
            root:setVisible(true)
            state.shownAgain = state.shownAgain + 1
            -- Its bar did not refresh while hidden: shown again with the
            -- blood it has now.
            if state.dressed[id] and state.kinds[id] == MONSTER then
                thing:showBloodBar(0, true)
            end
        end
    elseif not hidden and not near and root:isVisible() then
        -- Only a root the world shows is ours to hide (and to show again).
        -- Its picture's walk stops meanwhile: a crowd away from the view
        -- costs no animation steps in each frame.
        root:setVisible(false)
        state.hidden[id] = true
        if picture then
            picture:pause()
        end
    end
    return true
end

-- Every thing but the player: the new ones at once (a crowd entering is not
-- drawn whole for a sweep), the others a slice each frame, walking the list
-- from where the last frame stopped; at its end the ones gone leave it.
local function keepViewNear(manager, dt)
    local me = manager:getPlayerSprite()
    local layer = me and me:getSprite() and me:getSprite():getParent()
    if not layer then
        return
    end
    -- Things move by the wall clock, which a run that steps its frames by a
    -- fixed time can fall behind: the time since the last look is whichever
    -- moved further.
    local elapsed = wallElapsed("viewWall", dt)
    -- A slow frame widens the reach for a while after it, so that frames
    -- coming unevenly do not hide and show the same things in turn.
    state.viewElapsed = math.max(elapsed, (state.viewElapsed or 0) * 0.95)
    local view = viewInLayer(layer)
    view.reach = THING_SPEED * math.max(VIEW_SWEEP_S, state.viewElapsed) + VIEW_SLACK
    local fresh, waiting = state.fresh, {}
    for _, id in ipairs(fresh) do
        if state.kinds[id] then
            if placeInView(manager, id, view) then
                state.placed[#state.placed + 1] = id
            else
                waiting[#waiting + 1] = id
            end
        end
    end
    state.fresh = waiting
    walkSlice("placed", "placeNext", elapsed / VIEW_SWEEP_S, function(id)
        if state.kinds[id] then
            placeInView(manager, id, view)
        end
    end, function(id)
        return state.kinds[id]
    end)
end

local function nearestMonster(manager)
    local me = manager:getPlayerSprite()
    if not me then
        return nil
    end
    local best, bestDistance
    local x, y = me:getLogicX(), me:getLogicY()
    for id, kind in pairs(state.kinds) do
        local thing = kind == MONSTER and manager:getThingById(id)
        if thing then
            local dx, dy = thing:getLogicX() - x, thing:getLogicY() - y
            local distance = dx * dx + dy * dy
            if not bestDistance or distance < bestDistance then
                best, bestDistance = id, distance
            end
        end
    end
    return best
end

local function showHit(manager, id, damage)
    local thing = manager:getThingById(id)
    local root = thing and thing:getSprite()
    if not root then
        return
    end
    local me = manager:getPlayerSprite()
    local layer = root:getParent()
    local to = { x = root:getPositionX() + 25, y = root:getPositionY() + 20 }
    local from = me and me:getSprite() and
        { x = me:getSprite():getPositionX() + 25, y = me:getSprite():getPositionY() + 30 } or to
    -- The skill: a spark ball flying from the player, then a burst of sparks.
    local ball = cc.ParticleSystemQuad:create("fx/sparks.plist")
    ball:setPosition(from)
    ball:setGlobalZOrder(DRAWN.EFFECT)
    layer:addChild(ball, 100)
    ball:runAction(cc.Sequence:create(cc.MoveTo:create(0.25, to), cc.CallFunc:create(function()
        ball:stopSystem()
        ccexp.AudioEngine:play2d("sound/hit.wav", false, 0.5)
    end), cc.DelayTime:create(1.0), cc.RemoveSelf:create()))
    local label = cc.Label:createWithBMFont("ui/demo.fnt", "-" .. damage)
    label:setColor({ r = 255, g = 90, b = 60 })
    label:setGlobalZOrder(DRAWN.EFFECT)
    label:setPosition({ x = to.x, y = to.y + 30 })
    layer:addChild(label, 101)
    label:runAction(cc.Sequence:create(cc.DelayTime:create(0.25), cc.MoveBy:create(0.8, { x = 0, y = 30 }),
        cc.RemoveSelf:create()))
end

local function hud(scene, entry)
    local size = cc.Director:getInstance():getWinSize()
    local panel = ccui.ImageView:create("ui/panel.png")
    panel:setScale9Enabled(true)
    -- "STEPS 4 HITS 3" ends a dozen pixels inside its right border.
    panel:setContentSize({ width = 190, height = 50 })
    panel:setAnchorPoint({ x = 0, y = 1 })
    panel:setPosition({ x = 4, y = size.height - 4 })
    panel:setGlobalZOrder(DRAWN.HUD)
    scene:addChild(panel, 10)
    local title = cc.Label:createWithBMFont("ui/demo.fnt", entry.mapName .. " " .. entry.mapId)
    title:setAnchorPoint({ x = 0, y = 1 })
    title:setPosition({ x = 10, y = size.height - 10 })
    title:setGlobalZOrder(DRAWN.HUD)
    scene:addChild(title, 11)
    local info = cc.Label:createWithBMFont("ui/demo.fnt", "STEPS 0 HITS 0")
    info:setAnchorPoint({ x = 0, y = 1 })
    info:setPosition({ x = 10, y = size.height - 30 })
    info:setGlobalZOrder(DRAWN.HUD)
    scene:addChild(info, 11)
    return info
end

-- The banner: the armature "banner" of armature/banner.ExportJson (its file
-- names its sprite sheet), playing its looping movement "wave".
local function banner(scene)
    ccs.ArmatureDataManager:getInstance():addArmatureFileInfo("armature/banner.ExportJson")
    local armature = ccs.Armature:create("banner")
    assert(armature, "no armature 'banner' in armature/banner.ExportJson")
    local size = cc.Director:getInstance():getWinSize()
    armature:setPosition({ x = 206, y = size.height - 84 })
    scene:addChild(armature, 10)
    armature:getAnimation():play("wave")
    -- Each bone draws the pictures it may show itself.
    for _, bone in ipairs(armature:getChildren()) do
        for _, display in ipairs(bone:getDisplayManager():getDecorativeDisplayList()) do
            local node = display:getDisplay()
            if node then
                node:setGlobalZOrder(DRAWN.HUD)
            end
        end
    end
    return armature
end

function world.enter(entry, net)
    G_ShowHeadHp = 1
    G_ShowHeadHpNum = 0
    G_MONSTER_NAME_SIZE = MONSTER_NAME_SIZE
    local store = cc.ProcMsgMgr:getInstance()
    local manager = cc.SpriteManager:getInstance()
    store:initClient()
    store:doChangeMap(entry.mapId, entry.mapName, entry.resName, entry.x, entry.y, 4)
    state = { kinds = {}, dressed = {}, undressed = { entry.playerId }, shown = {}, reshowNext = 1, hidden = {},
        fresh = {}, placed = {}, placeNext = 1, shownAgain = 0,
        stats = os.getenv("E2D_DEMO_STATS") == "1", steps = 0, hits = 0, frame = 0, count = 1 }
    store:addPlayer(thingData({ id = entry.playerId, type = PLAYER, x = entry.x, y = entry.y, name = "HERO",
        hp = 100, maxHp = 100 }), entry.playerId)
    state.kinds[entry.playerId] = PLAYER
    local function addThings(things)
        for _, t in ipairs(things) do
            if not state.kinds[t.id] then
                if state.count >= MAX_THINGS then
                    release_print("demo: more than " .. MAX_THINGS .. " things in view; the rest are left out")
                    return
                end
                state.count = state.count + 1
                store:addSprite(thingData(t), t.id)
                state.kinds[t.id] = t.type
                state.undressed[#state.undressed + 1] = t.id
                state.fresh[#state.fresh + 1] = t.id
            end
        end
    end
    addThings(entry.things)
    net.onEnterView = addThings

    local scene = cc.SceneGame:create()
    local info = hud(scene, entry)
    banner(scene)
    local function refresh()
        info:setString("STEPS " .. state.steps .. " HITS " .. state.hits)
    end

    net.handlers[net.MOVE_ANSWER] = function(a)
        a:readUShort()
        a:readUShort()
        state.steps = a:readUShort()
        refresh()
    end
    net.handlers[net.SKILL_HIT] = function(a)
        local id = a:readString()
        local damage = a:readUShort()
        local hp = a:readUShort()
        local data = store:getSvrDataById(id)
        if data then
            data:setNetValue(KEY_HP, hp)
        end
        state.hits = state.hits + 1
        refresh()
        showHit(manager, id, damage)
        local thing = manager:getThingById(id)
        if thing then
            thing:showBloodBar(damage, true)
        end
    end
    net.handlers[net.LEAVE_VIEW] = function(a)
        local id = a:readString()
        if state.kinds[id] then
            state.count = state.count - 1
        end
        state.kinds[id] = nil
        state.dressed[id] = nil
        state.hidden[id] = nil
        store:removeSpriteById(id)
    end

    local target
    -- The game scene schedules its own update; ours runs on a node of its own.
    local ticker = cc.Node:create()
    scene:addChild(ticker)
    ticker:scheduleUpdateWithPriorityLua(function(dt)
        state.frame = state.frame + 1
        dress(manager)
        keepViewNear(manager, dt)
        if state.stats and state.frame % 50 == 0 then
            -- The monsters whose cell is on screen, wholly or in part; of
            -- them the ones drawn (or dead: the world hides a monster at its
            -- death) and the ones with their bar shown; and the monsters
            -- hidden away from the view.
            local size = cc.Director:getInstance():getWinSize()
            local inView, all, drawn, barred, away = 0, 0, 0, 0, 0
            for id, kind in pairs(state.kinds) do
                local thing = kind == MONSTER and manager:getThingById(id)
                local root = thing and thing:getSprite()
                if root then
                    all = all + 1
                    local p = root:convertToWorldSpace({ x = 25, y = -16 })
                    if math.abs(p.x - size.width / 2) < size.width / 2 + 25 and
                        math.abs(p.y - size.height / 2) < size.height / 2 + 16 then
                        inView = inView + 1
                        if not root:isVisible() and thing:PAttr(8) ~= 0 then
                            drawn = drawn + 1
                        elseif root:isVisible() then
                            drawn = drawn + 1
                            local bar = root:getChildByName("mBloodBg")
                            barred = barred + (bar and bar:isVisible() and 1 or 0)
                        end
                    elseif state.hidden[id] then
                        away = away + 1
                    end
                end
            end
            release_print("demo: frame " .. state.frame .. ", monsters in view " .. inView .. " of " .. all ..
                ", drawn " .. drawn .. ", with a bar " .. barred .. ", hidden away " .. away .. ", shown again " ..
                state.shownAgain)
        end
        -- Every dressed monster's bar once in BAR_RESHOW_S seconds, walking
        -- the list from where the last frame stopped; at its end the ones
        -- gone from view leave the list.
        -- A bar hides by the wall clock, while a run that steps its frames
        -- by a fixed time can fall behind it: the pass keeps to whichever
        -- moved further.
        walkSlice("shown", "reshowNext", wallElapsed("reshowWall", dt) / BAR_RESHOW_S, function(id)
            local thing = state.kinds[id] == MONSTER and state.dressed[id] and not state.hidden[id] and
                manager:getThingById(id)
            if thing then
                thing:showBloodBar(0, true)
            end
        end, function(id)
            return state.dressed[id]
        end)
        if state.frame == 2 then
            local layer = scene:getChildByName("map_alive")
            local map = store:getMap()
            if layer and map then
                -- A campfire of sparks right of the path's end, clear of the
                -- rows the monsters walk and of the names over them.
                local fire = cc.ParticleSystemQuad:create("fx/sparks.plist")
                local p = map:logicPos2PixesPos(entry.x + 3, entry.y + 4)
                fire:setPosition({ x = p.x + 25, y = p.y + 10 })
                fire:setGlobalZOrder(DRAWN.EFFECT)
                layer:addChild(fire, 50)
            end
        elseif state.frame == 5 then
            local me = manager:getPlayerSprite()
            local finder = cc.AstarPath:getInstance()
            if me and finder:findPath({ x = entry.x, y = entry.y }, WALK_TARGET) then
                release_print("demo: path of " .. finder:getLeftStepNum() .. " steps found")
                me:startAutoMove2Pos(WALK_TARGET.x, WALK_TARGET.y, 1)
            end
        elseif CAST_FRAMES[state.frame] then
            target = target and state.kinds[target] and target or nearestMonster(manager)
            if target then
                net.castSkill(target)
            end
        end
    end, 0)
    cc.Director:getInstance():replaceScene(scene)
end

return world
