// The "gl" functions that pass blocks of data. Into GL a block is a table
// plus a separate count: the count alone decides the block's size (entries
// missing from the table read as 0). Before GL gets a block, the size GL will
// read or write through it is worked out from the call's other arguments
// (pixel rectangles with the current row alignment, uniform counts, index
// counts); a block smaller than that ends the call quietly, as does a count
// that is negative or too large for one block, so GL never reads or writes
// past a block's end.

#include "scripting/lua-bindings/gl/LuaGLSupport.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace e2d::luagl {

namespace {

// imageBytes counts two bytes per component for this type, half of what it counts for GL_FLOAT.
constexpr GLenum kHalfFloat = 0x8D61;

// Formats not listed, GL_RGBA among them, count as 4, the largest answer, so an unknown format
// makes the required size too big rather than too small.
int componentsOf(GLenum format)
{
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    default:
        return 4;
    }
}

// Bytes of a width x height image of the format and type, rows aligned to
// the alignment; an upper bound for types this table does not know.
std::uint64_t imageBytes(GLint width, GLint height, GLenum format, GLenum type, GLenum alignmentName)
{
    // GL transfers no pixels for an empty rectangle, so any block will do. It also keeps negative
    // sizes out of the unsigned arithmetic below.
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Four components of four bytes, the largest pixel the cases below can give.
    std::uint64_t pixel = 16;
    switch (type) {
    case GL_UNSIGNED_BYTE:
        pixel = static_cast<std::uint64_t>(componentsOf(format));
        break;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT:
        // The packed types hold a whole pixel in two bytes, so the format isn't multiplied in.
        pixel = 2;
        break;
    case kHalfFloat:
        pixel = 2 * static_cast<std::uint64_t>(componentsOf(format));
        break;
    case GL_FLOAT:
    case GL_UNSIGNED_INT:
        pixel = 4 * static_cast<std::uint64_t>(componentsOf(format));
        break;
    default:
        break;
    }
    // 4 is GL's initial alignment and stands if the query writes nothing.
    GLint alignment = 4;
    glc::getIntegerv(alignmentName, &alignment);
    // Keeps the division below from dividing by 0.
    if (alignment < 1) {
        alignment = 1;
    }
    // Widened before multiplying, since the bytes of one row can exceed 32 bits.
    const std::uint64_t row = static_cast<std::uint64_t>(width) * pixel;
    // Rounds the row up to the alignment: 3 GL_RGB pixels of unsigned bytes take 9 bytes, so at
    // alignment 4 the next row starts at 12.
    const std::uint64_t stride = (row + static_cast<std::uint64_t>(alignment) - 1) / alignment * alignment;
    // The last row counts without padding, because GL doesn't touch the bytes after it. Two rows
    // of the 9-byte example need 12 + 9 = 21 bytes, not 24.
    return stride * static_cast<std::uint64_t>(height - 1) + row;
}

// count values of the table at the index, converted; empty on failure.
template <typename T> bool readBlock(lua_State* L, int table, std::uint64_t count, std::vector<T>* out)
{
    // Filled here and moved to out at the end, so a failed read leaves the caller's vector as it
    // was.
    std::vector<T> block;
    try {
        block.resize(count);
    } catch (const std::bad_alloc&) {
        // A block too big for memory becomes a quiet false; the exception mustn't travel up
        // through Lua's C code.
        return false;
    }
    // Callers pass 0 when the script gave no table, and the block then holds zeros.
    const bool hasTable = table > 0 && lua_istable(L, table);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Lua entries start at 1, so entry 1 fills block[0].
        const double value = hasTable ? numberEntry(L, table, i + 1) : 0.0;
        if constexpr (std::is_same_v<T, GLfloat>) {
            block[i] = static_cast<GLfloat>(value);
        } else if constexpr (std::is_same_v<T, GLint>) {
            block[i] = manual::toInt32(value);
        } else {
            // For the byte and short blocks the cast keeps the low bits: 257 is stored as 1 in a
            // GLubyte block.
            block[i] = static_cast<T>(manual::toUint32(value));
        }
    }
    *out = std::move(block);
    return true;
}

// A count argument read as the functions' types: signed 64-bit, unsigned
// 32-bit (a negative number is 0) or signed 32-bit.
bool signedCount(lua_State* L, int index, std::size_t elementSize, std::uint64_t* count)
{
    // The number goes on unconverted, so blockCount still sees a negative sign.
    return blockCount(lua_tonumber(L, index), elementSize, count);
}

// Converts to 32 bits before blockCount judges the value, so no sign reaches it. texImage2D and
// drawElements give a count of 0 a meaning of its own.
bool unsignedCount(lua_State* L, int index, std::size_t elementSize, std::uint64_t* count)
{
    return blockCount(manual::toUint32(lua_tonumber(L, index)), elementSize, count);
}

// The script passes location, number of vectors, number of floats and the table. The second and
// third are separate: uniform3fv with 2 vectors needs at least 6 floats, and with 5 nothing is
// uploaded.
template <int Components, void (*Upload)(GLint, GLsizei, const GLfloat*)> int uniformFloats(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Table});
    const GLsizei count = signedAt(L, 2);
    std::uint64_t n = 0;
    std::vector<GLfloat> values;
    // The order matters: n has to be known before it is compared, and the table is read once the
    // size is known to suffice. A count of 0 or less skips the comparison because GL reads no
    // values for it; a negative one is GL's to reject. The product is formed in 64 bits so it
    // can't wrap.
    if (!blockCount(signedAt(L, 3), sizeof(GLfloat), &n) ||
        (count > 0 && n < static_cast<std::uint64_t>(count) * Components) || !readBlock(L, 4, n, &values)) {
        return 0;
    }
    // data() may be null when n is 0, which gets this far solely with a count of 0 or less.
    Upload(signedAt(L, 1), count, values.data());
    return 0;
}

// Works as uniformFloats does, with the entries converted to 32-bit integers. Keep the size tests
// of the two alike when changing either.
template <int Components, void (*Upload)(GLint, GLsizei, const GLint*)> int uniformInts(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Table});
    const GLsizei count = signedAt(L, 2);
    std::uint64_t n = 0;
    std::vector<GLint> values;
    if (!blockCount(signedAt(L, 3), sizeof(GLint), &n) ||
        (count > 0 && n < static_cast<std::uint64_t>(count) * Components) || !readBlock(L, 4, n, &values)) {
        return 0;
    }
    Upload(signedAt(L, 1), count, values.data());
    return 0;
}

// One matrix of Size x Size floats; the transpose flag as a number (low
// byte) or, for 4 x 4, as a boolean.
template <int Size, void (*Upload)(GLint, GLsizei, GLboolean, const GLfloat*)> int uniformMatrix(lua_State* L)
{
    // Fixed for each instance by Size. It selects both the type the argument check demands and how
    // the flag is read, and the two have to agree.
    const bool booleanFlag = Size == 4;
    checkArguments(L, messageOf(L), {Arg::Number, booleanFlag ? Arg::Boolean : Arg::Number, Arg::Number, Arg::Table});
    const GLboolean transpose = booleanFlag ? static_cast<GLboolean>(lua_toboolean(L, 2) ? GL_TRUE : GL_FALSE)
                                            : static_cast<GLboolean>(signedAt(L, 2) & 0xFF);
    std::uint64_t n = 0;
    std::vector<GLfloat> values;
    // The third argument counts floats, not matrices: a 3 x 3 matrix needs at least 9. Further
    // floats are read from the table but GL ignores them, since the upload is for one matrix.
    if (!blockCount(signedAt(L, 3), sizeof(GLfloat), &n) || n < Size * Size || !readBlock(L, 4, n, &values)) {
        return 0;
    }
    Upload(signedAt(L, 1), 1, transpose, values.data());
    return 0;
}

// Arguments are the attribute index, the number of floats and the table. GL copies the values
// during the call, so the vector needn't outlive it. They apply while the attribute's array is
// disabled.
template <int Components, void (*Set)(GLuint, const GLfloat*)> int vertexAttribFloats(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Table});
    std::uint64_t n = 0;
    std::vector<GLfloat> values;
    // With Components at 3, a count of 2 ends the call here, before the table is read.
    if (!blockCount(signedAt(L, 2), sizeof(GLfloat), &n) || n < Components || !readBlock(L, 3, n, &values)) {
        return 0;
    }
    Set(unsignedAt(L, 1), values.data());
    return 0;
}

// The type of the active uniform at the location; false when no active
// uniform of the program sits there.
bool uniformTypeAt(GLuint program, GLint location, GLenum* type)
{
    // GL has no query from a location to a type, so the active uniforms are walked by index and
    // each name is turned back into a location. The cost grows with the number of uniforms.
    GLint active = 0;
    GLint maxLength = 0;
    glc::getProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    glc::getProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<std::size_t>(maxLength > 0 ? maxLength : 0) + 1, 0);
    for (GLint i = 0; i < active; ++i) {
        GLint size = 0;
        GLenum found = 0;
        // Cleared on each pass, so if GL fails to write a name the test below skips that index and
        // doesn't match the previous uniform's name again.
        name[0] = 0;
        glc::getActiveUniform(program, static_cast<GLuint>(i), maxLength, nullptr, &size, &found, name.data());
        // An array is listed once, under its first element, so the location of a later element
        // isn't found and the function returns false.
        if (name[0] != 0 && glc::getUniformLocation(program, name.data()) == location) {
            *type = found;
            return true;
        }
    }
    return false;
}

} // namespace

// The script's count is in floats, and the buffer's contents are floats whatever the target. The
// last argument is GL's usage hint.
int bufferData(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Table, Arg::Number});
    std::uint64_t count = 0;
    std::vector<GLfloat> values;
    if (!signedCount(L, 2, sizeof(GLfloat), &count) || !readBlock(L, 3, count, &values)) {
        return 0;
    }
    // Turns the count into bytes: 6 floats make 24. With a count of 0 the buffer's storage becomes
    // empty.
    glc::bufferData(unsignedAt(L, 1), static_cast<GLsizeiptr>(count * sizeof(GLfloat)), values.data(),
                    unsignedAt(L, 4));
    return 0;
}

// Writes into storage that bufferData has already made; GL rejects a range reaching past its end
// and changes nothing.
int bufferSubData(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Table});
    std::uint64_t count = 0;
    std::vector<GLfloat> values;
    if (!signedCount(L, 3, sizeof(GLfloat), &count) || !readBlock(L, 4, count, &values)) {
        return 0;
    }
    // The script's offset counts floats like its count, so 3 means byte 12. It is widened before
    // the multiplication to use the full range of GLintptr.
    const auto offset = static_cast<GLintptr>(signedAt(L, 2)) * static_cast<GLintptr>(sizeof(GLfloat));
    glc::bufferSubData(unsignedAt(L, 1), offset, static_cast<GLsizeiptr>(count * sizeof(GLfloat)), values.data());
    return 0;
}

// The table holds floats whose raw bytes make up the compressed image. The seventh argument is the
// image's size in bytes, the eighth the number of floats, so the two are in different units.
int compressedTexImage2D(lua_State* L)
{
    checkArguments(L, messageOf(L),
                   {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number,
                    Arg::Number, Arg::Table});
    const GLsizei imageSize = signedAt(L, 7);
    std::uint64_t count = 0;
    std::vector<GLfloat> values;
    // Compares in bytes: an image of 10 bytes needs 3 floats, since 2 hold 8. A size of 0 or less
    // skips the test and is left to GL.
    if (!signedCount(L, 8, sizeof(GLfloat), &count) ||
        (imageSize > 0 && static_cast<std::uint64_t>(imageSize) > count * sizeof(GLfloat)) ||
        !readBlock(L, 9, count, &values)) {
        return 0;
    }
    glc::compressedTexImage2D(unsignedAt(L, 1), signedAt(L, 2), unsignedAt(L, 3), signedAt(L, 4), signedAt(L, 5),
                              signedAt(L, 6), imageSize, values.data());
    return 0;
}

// Does as compressedTexImage2D does for part of a texture. The position inside the texture takes
// two arguments and there is no border, so the size, count and table sit one place later, at 8, 9
// and 10.
int compressedTexSubImage2D(lua_State* L)
{
    checkArguments(L, messageOf(L),
                   {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number,
                    Arg::Number, Arg::Number, Arg::Table});
    const GLsizei imageSize = signedAt(L, 8);
    std::uint64_t count = 0;
    std::vector<GLfloat> values;
    if (!signedCount(L, 9, sizeof(GLfloat), &count) ||
        (imageSize > 0 && static_cast<std::uint64_t>(imageSize) > count * sizeof(GLfloat)) ||
        !readBlock(L, 10, count, &values)) {
        return 0;
    }
    glc::compressedTexSubImage2D(unsignedAt(L, 1), signedAt(L, 2), signedAt(L, 3), signedAt(L, 4), signedAt(L, 5),
                                 signedAt(L, 6), unsignedAt(L, 7), imageSize, values.data());
    return 0;
}

// The table holds one byte per entry, whatever the pixel type, and the count is in bytes: a 2 x 2
// GL_RGBA image of unsigned bytes needs 16. Larger types have to be split into bytes by the
// script.
int texImage2D(lua_State* L)
{
    checkArguments(L, messageOf(L),
                   {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number,
                    Arg::Number, Arg::Number, Arg::Table});
    const GLint width = signedAt(L, 4);
    const GLint height = signedAt(L, 5);
    const GLenum format = unsignedAt(L, 7);
    const GLenum type = unsignedAt(L, 8);
    std::uint64_t count = 0;
    std::vector<GLubyte> pixels;
    if (!unsignedCount(L, 9, 1, &count) || !readBlock(L, 10, count, &pixels)) {
        return 0;
    }
    // No bytes: the texture's storage without contents.
    if (count != 0 && count < imageBytes(width, height, format, type, GL_UNPACK_ALIGNMENT)) {
        return 0;
    }
    // A null pointer makes GL allocate the texture without copying anything. Otherwise GL has
    // copied the bytes by the time it returns, so pixels can be local.
    glc::texImage2D(unsignedAt(L, 1), signedAt(L, 2), signedAt(L, 3), width, height, signedAt(L, 6), format, type,
                    count ? pixels.data() : nullptr);
    return 0;
}

int texSubImage2D(lua_State* L)
{
    checkArguments(L, messageOf(L),
                   {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number,
                    Arg::Number, Arg::Number});
    const GLint width = signedAt(L, 5);
    const GLint height = signedAt(L, 6);
    const GLenum format = unsignedAt(L, 7);
    const GLenum type = unsignedAt(L, 8);
    std::uint64_t length = 0;
    // Unlike in texImage2D, a length of 0 has no special meaning here: it passes just for an empty
    // rectangle.
    if (!unsignedCount(L, 9, 1, &length) || length < imageBytes(width, height, format, type, GL_UNPACK_ALIGNMENT)) {
        return 0;
    }
    std::vector<GLubyte> pixels(length, 0);
    glc::texSubImage2D(unsignedAt(L, 1), signedAt(L, 2), signedAt(L, 3), signedAt(L, 4), width, height, format, type,
                       pixels.data());
    lua_createtable(L, static_cast<int>(length), 0);
    for (std::uint64_t i = 0; i < length; ++i) {
        lua_pushnumber(L, pixels[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// Returns the pixels as a table with one number per byte, so a 64 x 64 GL_RGBA read of unsigned
// bytes gives at least 16384 entries. The script states the length itself; when that is too short
// for the rectangle, nothing is returned.
int readPixels(lua_State* L)
{
    checkArguments(L, messageOf(L),
                   {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::Number});
    const GLint width = signedAt(L, 3);
    const GLint height = signedAt(L, 4);
    const GLenum format = unsignedAt(L, 5);
    const GLenum type = unsignedAt(L, 6);
    std::uint64_t length = 0;
    // Reading back uses the pack alignment, where uploads use the unpack alignment; GL keeps the
    // two as separate settings.
    if (!signedCount(L, 7, 1, &length) || length < imageBytes(width, height, format, type, GL_PACK_ALIGNMENT)) {
        return 0;
    }
    // Zeroed so that row padding and bytes beyond the image reach the script as 0.
    std::vector<GLubyte> pixels(length, 0);
    // An empty or negative rectangle doesn't reach GL, and the script gets a table of zeros of the
    // length it asked for.
    if (width > 0 && height > 0) {
        glc::readPixels(signedAt(L, 1), signedAt(L, 2), width, height, format, type, pixels.data());
    }
    lua_createtable(L, static_cast<int>(length), 0);
    for (std::uint64_t i = 0; i < length; ++i) {
        lua_pushnumber(L, pixels[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// Draws from indices in the script's table or, when the fourth argument is 0, from the bound
// element array buffer. The second argument is how many indices to draw, the fourth how many to
// take from the table.
int drawElements(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Number, Arg::OptionalTable});
    const GLenum mode = unsignedAt(L, 1);
    const GLsizei count = signedAt(L, 2);
    const GLenum type = unsignedAt(L, 3);
    std::size_t indexSize = 0;
    switch (type) {
    case GL_UNSIGNED_BYTE:
        indexSize = 1;
        break;
    case GL_UNSIGNED_SHORT:
        indexSize = 2;
        break;
    case GL_UNSIGNED_INT:
        indexSize = 4;
        break;
    default:
        // An unknown index type has no known size, so the call ends before GL sees it and getError
        // won't report it.
        return 0;
    }
    std::uint64_t size = 0;
    if (!unsignedCount(L, 4, indexSize, &size)) {
        return 0;
    }
    if (size == 0) {
        // The indices come from the bound element array buffer; without one
        // GL would read client memory at address 0.
        GLint bound = 0;
        glc::getIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        if (bound != 0) {
            // Null means offset 0 here, so drawing from a buffer starts at its first index.
            glc::drawElements(mode, count, type, nullptr);
        }
        return 0;
    }
    // Drawing 6 indices from a block of 4 ends here. More indices than are drawn is fine.
    if (count > 0 && static_cast<std::uint64_t>(count) > size) {
        return 0;
    }
    // The table is optional, so position 5 may not exist. readBlock takes 0 as no table and fills
    // the block with zeros.
    const int table = lua_gettop(L) >= 5 ? 5 : 0;
    // The block's element type has to match the type given to GL, which steps through the memory
    // by that width. Indices too large for the type lose their high bits: 65536 becomes 0 as a
    // short.
    if (indexSize == 1) {
        std::vector<GLubyte> indices;
        if (readBlock(L, table, size, &indices)) {
            glc::drawElements(mode, count, type, indices.data());
        }
    } else if (indexSize == 2) {
        std::vector<GLushort> indices;
        if (readBlock(L, table, size, &indices)) {
            glc::drawElements(mode, count, type, indices.data());
        }
    } else {
        std::vector<GLuint> indices;
        if (readBlock(L, table, size, &indices)) {
            glc::drawElements(mode, count, type, indices.data());
        }
    }
    return 0;
}

// GL copies the text during the call, so Lua may collect the string afterwards. The null length
// array makes GL read up to the closing zero, so a zero inside the script's string ends the source
// there.
int shaderSource(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::String});
    const char* source = tolua_tostring(L, 2, "");
    glc::shaderSource(unsignedAt(L, 1), 1, &source, nullptr);
    return 0;
}

// Finds the uniform's type first, because that decides how many values GL will write and which
// query to use. The result is a table even for a single number. The program has to be linked, as
// an unlinked one has no active uniforms.
int getUniform(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    const GLuint program = unsignedAt(L, 1);
    const GLint location = signedAt(L, 2);
    GLenum type = 0;
    int floats = 0;
    int ints = 0;
    if (uniformTypeAt(program, location, &type)) {
        switch (type) {
        case GL_FLOAT:
            floats = 1;
            break;
        case GL_FLOAT_VEC2:
            floats = 2;
            break;
        case GL_FLOAT_VEC3:
            floats = 3;
            break;
        case GL_FLOAT_VEC4:
        // A 2 x 2 matrix has four floats like a vec4, and the script gets the same flat table for
        // both.
        case GL_FLOAT_MAT2:
            floats = 4;
            break;
        case GL_FLOAT_MAT3:
            floats = 9;
            break;
        case GL_FLOAT_MAT4:
            floats = 16;
            break;
        case GL_INT:
            ints = 1;
            break;
        case GL_INT_VEC2:
            ints = 2;
            break;
        case GL_INT_VEC3:
            ints = 3;
            break;
        case GL_INT_VEC4:
            ints = 4;
            break;
        default:
            break;
        }
    }
    if (floats > 0) {
        // Sized for the largest float case, a 4 x 4 matrix. Matrices come back column by column,
        // so entries 1 to 4 of such a matrix are its first column.
        GLfloat values[16] = {};
        glc::getUniformfv(program, location, values);
        lua_createtable(L, floats, 0);
        for (int i = 0; i < floats; ++i) {
            lua_pushnumber(L, values[i]);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    }
    if (ints > 0) {
        // Four is the largest integer case, GL_INT_VEC4.
        GLint values[4] = {};
        glc::getUniformiv(program, location, values);
        lua_createtable(L, ints, 0);
        for (int i = 0; i < ints; ++i) {
            lua_pushnumber(L, values[i]);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    }
    // Booleans, samplers, or no active uniform at the location.
    const std::string message = messageOf(L);
    // Drops the "#f" that registration puts in front for tolua_error, leaving "error in function
    // 'glGetUniformfv'.". Passing the text through "%s" keeps it from being read as a format.
    // luaL_error doesn't return.
    return luaL_error(L, "%s", message.substr(2).c_str());
}

int uniform1fv(lua_State* L)
{
    return uniformFloats<1, glc::uniform1fv>(L);
}

int uniform2fv(lua_State* L)
{
    return uniformFloats<2, glc::uniform2fv>(L);
}

int uniform3fv(lua_State* L)
{
    return uniformFloats<3, glc::uniform3fv>(L);
}

int uniform4fv(lua_State* L)
{
    return uniformFloats<4, glc::uniform4fv>(L);
}

// The integer form with one component is also how a script points sampler uniforms at texture
// units.
int uniform1iv(lua_State* L)
{
    return uniformInts<1, glc::uniform1iv>(L);
}

int uniform2iv(lua_State* L)
{
    return uniformInts<2, glc::uniform2iv>(L);
}

int uniform3iv(lua_State* L)
{
    return uniformInts<3, glc::uniform3iv>(L);
}

int uniform4iv(lua_State* L)
{
    return uniformInts<4, glc::uniform4iv>(L);
}

// Takes the transpose flag as a number and needs at least 4 floats.
int uniformMatrix2fv(lua_State* L)
{
    return uniformMatrix<2, glc::uniformMatrix2fv>(L);
}

int uniformMatrix3fv(lua_State* L)
{
    return uniformMatrix<3, glc::uniformMatrix3fv>(L);
}

// Differs from the smaller matrices in wanting a Lua boolean for the transpose flag; a number
// raises the argument error. It needs at least 16 floats.
int uniformMatrix4fv(lua_State* L)
{
    return uniformMatrix<4, glc::uniformMatrix4fv>(L);
}

// GL fills the components that aren't given with 0, 0 and 1, so a single 5 sets the attribute to
// (5, 0, 0, 1).
int vertexAttrib1fv(lua_State* L)
{
    return vertexAttribFloats<1, glc::vertexAttrib1fv>(L);
}

int vertexAttrib2fv(lua_State* L)
{
    return vertexAttribFloats<2, glc::vertexAttrib2fv>(L);
}

int vertexAttrib3fv(lua_State* L)
{
    return vertexAttribFloats<3, glc::vertexAttrib3fv>(L);
}

// Sets all four components, so none of GL's defaults remain.
int vertexAttrib4fv(lua_State* L)
{
    return vertexAttribFloats<4, glc::vertexAttrib4fv>(L);
}

} // namespace e2d::luagl
