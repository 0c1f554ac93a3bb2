-- The moving-sprites scene of bench/sprites drawn by LÖVE 11: same image,
-- same motions, same frame counts. Usage: love DIR N SIDE [batch] [drift]
-- (SIDE 26 or 2); with "batch" the sprites go through one SpriteBatch
-- refilled each frame; with "drift" they move under the drift motion instead
-- of the fall motion. Prints "frame_ms=<median> sprites=<N> motion=<motion>"
-- and quits.
local ffi = require("ffi")
ffi.cdef [[ void glFinish(void); ]]
local okGL, gl = pcall(ffi.load, "libGL.so.1")

local W, H = 800, 600
local WARMUP, TIMED = 30, 150

local function finish()
    if okGL then
        gl.glFinish()
    end
end

function love.run()
    local n = tonumber(arg[2]) or 0
    local side = tonumber(arg[3]) or 26
    local useBatch, drift = false, false
    for i = 4, #arg do
        useBatch = useBatch or arg[i] == "batch"
        drift = drift or arg[i] == "drift"
    end
    local w, h = 26, 37
    if side == 2 then
        w, h = 2, 2
    end
    local data = love.image.newImageData(w, h)
    for y = 0, h - 1 do
        for x = 0, w - 1 do
            local edge = w > 2 and (x == 0 or y == 0 or x == w - 1 or y == h - 1)
            data:setPixel(x, y, x / math.max(1, w - 1), y / math.max(1, h - 1), 200 / 255, edge and 0 or 1)
        end
    end
    local image = love.graphics.newImage(data)
    image:setFilter("linear", "linear")
    local batch = useBatch and n > 0 and love.graphics.newSpriteBatch(image, n, "stream") or nil

    -- Same generator, starts and motions as the C++ scene: fall (gravity, a
    -- bounce off the bottom edge) and drift (constant speeds, a bounce off
    -- every edge).
    local seed = drift and 67890 or 12345
    local function nextRandom()
        seed = (seed * 1664525 + 1013904223) % 4294967296
        return math.floor(seed / 256) / 16777216
    end
    local speed = drift and 3 or 5
    local xs, ys, vxs, vys = {}, {}, {}, {}
    for i = 1, n do
        xs[i] = nextRandom() * W
        ys[i] = nextRandom() * H
        vxs[i] = nextRandom() * 2 * speed - speed
        vys[i] = nextRandom() * 2 * speed - speed
    end

    local function frame()
        love.event.pump()
        for _ in love.event.poll() do
        end
        love.graphics.clear(0, 0, 0, 1)
        if batch then
            batch:clear()
        end
        for i = 1, n do
            local x, y, vx, vy = xs[i] + vxs[i], ys[i] + vys[i], vxs[i], vys[i]
            if x < 0 or x > W then
                vx = -vx
                x = math.min(math.max(x, 0), W)
            end
            if drift then
                if y < 0 or y > H then
                    vy = -vy
                    y = math.min(math.max(y, 0), H)
                end
            else
                vy = vy - 0.5
                if y < 0 then
                    vy = 8 + math.abs(vx)
                    y = 0
                elseif y > H then
                    vy = 0
                    y = H
                end
            end
            xs[i], ys[i], vxs[i], vys[i] = x, y, vx, vy
            if batch then
                batch:add(x - w * 0.5, H - y - h)
            else
                love.graphics.draw(image, x - w * 0.5, H - y - h)
            end
        end
        if batch then
            love.graphics.draw(batch)
        end
        love.graphics.present()
        finish()
    end

    return function()
        for _ = 1, WARMUP do
            frame()
        end
        local times = {}
        for i = 1, TIMED do
            local start = love.timer.getTime()
            frame()
            times[i] = (love.timer.getTime() - start) * 1000
        end
        table.sort(times)
        io.write(string.format("frame_ms=%.4f sprites=%d motion=%s glfinish=%s\n", times[math.floor(TIMED / 2) + 1],
                               n, drift and "drift" or "fall", tostring(okGL)))
        io.flush()
        return 0
    end
end
