-- The demo's road to the server: connect, log in with the schema's login
-- request, and hand every packet the native side leaves to the scripts to
-- the handler of its message id.

local pb = require("protobuf.c")

local net = {
    packetsIn = 0,
    packetsOut = 0,
    handlers = {},
}

local LOGIN_REQUEST, LOGIN_ANSWER, ENTER_MAP = 101, 102, 103
local SKILL_CAST = 105
local ENTER_VIEW, LEAVE_VIEW, MOVE_ANSWER, SKILL_HIT = 118, 119, 120, 121

local schemaReady = false

local function registerSchema()
    if schemaReady then
        return true
    end
    local bytes = bsReadFile("proto/message.desc")
    schemaReady = #bytes > 0 and pb.register(bytes) and true or false
    return schemaReady
end

-- Reads a count and that many things (see the server's enterMap), as many
-- as the frame, which ends at stop, holds.
local function readThings(a, stop, things)
    local count = a:readUShort()
    for _ = 1, count do
        if a:getBytesPos() >= stop then
            break
        end
        local t = { id = a:readString(), type = a:readUShort(), x = a:readUShort(), y = a:readUShort() }
        t.name = a:readString()
        t.hp = a:readUShort()
        t.maxHp = a:readUShort()
        things[#things + 1] = t
    end
    return things
end

-- The map entry: the map, the player, and the first things in view; the
-- rest follow in ENTER_VIEW frames.
local function readEntry(a, stop)
    local entry = {
        mapId = a:readString(), mapName = a:readString(), resName = a:readString(),
        playerId = a:readString(), x = a:readUShort(), y = a:readUShort(),
    }
    entry.things = readThings(a, stop, {})
    return entry
end

function onDemoPacket(connection, packet)
    net.packetsIn = net.packetsIn + 1
    local start = packet:getBytesPos()
    local length = packet:readInt()
    packet:readUShort()
    local id = packet:readUShort()
    packet:readUShort()
    packet:readInt()
    local stop = start + 4 + length
    if id == LOGIN_ANSWER then
        local body = packet:readStringByLen(stop - packet:getBytesPos())
        local answer = pb.decode("msg.LoginCheckRes", body)
        release_print("demo: logged in, server time " .. tostring(answer and answer.serverCurTime))
    elseif id == ENTER_MAP then
        local entry = readEntry(packet, stop)
        if net.onEnterMap then
            net.onEnterMap(entry)
        end
    elseif id == ENTER_VIEW then
        local things = readThings(packet, stop, {})
        if net.onEnterView then
            net.onEnterView(things)
        end
    elseif net.handlers[id] then
        net.handlers[id](packet)
    end
    packet:setPos(stop)
end

function onDemoLost(code, connection)
    release_print("demo: the server closed the connection (" .. tostring(code) .. ")")
end

-- true once the login request is sent; false and a line for the screen
-- (the demo's font has capitals, digits and a few signs) when not.
function net.login(host, port, account)
    if not registerSchema() then
        release_print("demo: the message schema could not be read")
        return false, "NO MESSAGE SCHEMA: SEE THE LOG"
    end
    cc.LuaObjectBridge:addLuaEventListener(4, "onDemoPacket")
    cc.LuaObjectBridge:addLuaEventListener(3, "onDemoLost")
    local m = cc.MsgManager:getInstance()
    if not m:createSocket(host, port) then
        release_print("demo: cannot connect to " .. host .. ":" .. port .. "; the login screen stays")
        return false, "CANNOT CONNECT TO " .. host .. ":" .. port
    end
    local body = assert(pb.encode("msg.LoginCheckReq", { svrIndex = 1, accountId = account, token = "" }))
    local a = m:getSendByteArray()
    a:writeStringByLen(body, #body)
    m:sendPbMessage(LOGIN_REQUEST, 0)
    net.packetsOut = net.packetsOut + 1
    return true
end

function net.castSkill(targetId)
    local m = cc.MsgManager:getInstance()
    local a = m:getSendByteArray()
    a:writeString(targetId)
    m:sendMessage(SKILL_CAST, 0)
    net.packetsOut = net.packetsOut + 1
end

net.LEAVE_VIEW, net.MOVE_ANSWER, net.SKILL_HIT = LEAVE_VIEW, MOVE_ANSWER, SKILL_HIT

return net
